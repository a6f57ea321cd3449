#include "player/names.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace player {

namespace {

char folded(char ch) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

}  // namespace

int nameDistance(std::string_view a, std::string_view b) {
    // Optimal string alignment distance over three rows.
    const size_t n = b.size();
    std::vector<int> before(n + 1), previous(n + 1), current(n + 1);
    std::iota(previous.begin(), previous.end(), 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (size_t j = 1; j <= n; ++j) {
            const int cost = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
            int best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
                folded(a[i - 2]) == folded(b[j - 1])) {
                best = std::min(best, before[j - 2] + 1);
            }
            current[j] = best;
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[n];
}

std::vector<std::string> nearestNames(std::string_view word,
                                      const std::vector<std::string>& known) {
    // A slip: a third of the word's letters at most, rounded up (at least one, at most four), or
    // the same name in other letter case.
    const int limit = std::clamp((static_cast<int>(word.size()) + 2) / 3, 1, 4);
    struct Candidate {
        int distance;
        size_t order;
    };
    std::vector<Candidate> near;
    for (size_t i = 0; i < known.size(); ++i) {
        // The distance is at least the difference in length: a name too long or too short is
        // never near, and a huge word costs no comparison.
        const size_t gap = word.size() > known[i].size() ? word.size() - known[i].size()
                                                         : known[i].size() - word.size();
        if (gap > static_cast<size_t>(limit)) {
            continue;
        }
        const int d = nameDistance(word, known[i]);
        if (d <= limit && known[i] != word) {
            near.push_back({d, i});
        }
    }
    std::stable_sort(near.begin(), near.end(), [](const Candidate& x, const Candidate& y) {
        return x.distance < y.distance;
    });
    std::vector<std::string> out;
    for (size_t i = 0; i < near.size() && i < 3; ++i) {
        // Only the nearest distance: "HelloWorl" suggests HelloWorld, not every 2-edit name too.
        if (near[i].distance != near.front().distance) {
            break;
        }
        out.push_back(known[near[i].order]);
    }
    return out;
}

std::string suggestionText(std::string_view word, const std::vector<std::string>& known,
                           std::string_view listCommand, size_t listAtMost) {
    std::string out;
    const std::vector<std::string> near = nearestNames(word, known);
    if (!near.empty()) {
        out += "; did you mean ";
        for (size_t i = 0; i < near.size(); ++i) {
            out += i == 0 ? "" : (i + 1 == near.size() ? " or " : ", ");
            out += "'" + near[i] + "'";
        }
        out += "?";
    }
    if (!known.empty() && known.size() <= listAtMost) {
        out += "; one of: ";
        for (size_t i = 0; i < known.size(); ++i) {
            out += (i == 0 ? "" : ", ") + known[i];
        }
    } else if (!listCommand.empty()) {
        out += "; `vellumire list ";
        out += listCommand;
        out += "` shows them all";
    }
    return out;
}

}  // namespace player
