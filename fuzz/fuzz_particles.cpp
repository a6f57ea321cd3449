// libFuzzer target: the particle-definition reader on any bytes, and on definitions built from
// the bytes as a recipe of nested containers (so that nesting thousands of levels deep, with
// comments, empty and cut containers on the way, is reached in a few mutations). A refused file
// leaves the definition as it was; an accepted recipe gives the duration it holds after its
// containers; every input is read in time linear in its size (libFuzzer's -timeout catches a
// reader that rescans).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/real_art.h"

namespace {

void check(std::string_view text) {
    engine::ParticleDefinition def;
    const engine::ParticleDefinition before = def;
    std::string reason;
    if (!engine::parseParticlePlist(text, &def, &reason)) {
        if (def.duration != before.duration || def.maxParticles != before.maxParticles ||
            reason.empty()) {
            std::abort();
        }
        return;
    }
    if (!std::isfinite(def.particleLife) || !std::isfinite(def.startSize) ||
        !std::isfinite(def.speed) || def.maxParticles < 0) {
        std::abort();
    }
}

// Up to about 150,000 levels: deep enough that a reader rescanning per level takes minutes.
constexpr size_t kMaxText = size_t{1} << 20;

// Each byte is one step of the recipe: its low three bits what to write, its high five bits how
// often (1 to 32 times, and a run of the same step multiplies: 0xFF bytes nest 32^k deep fast).
// Containers still open at the end are closed when `close` is set.
std::string fromRecipe(const uint8_t* data, size_t size, bool close, size_t* depthOut) {
    static constexpr std::string_view kOpen[] = {"<array>", "<dict><key>k</key>"};
    std::string text = "<plist><dict><key>colors</key><array>";
    std::string stack;  // 'a' or 'd' per open container, innermost last
    size_t repeat = 1;
    for (size_t i = 0; i < size && text.size() < kMaxText; ++i) {
        const uint8_t step = data[i] & 7;
        const size_t times = (size_t{data[i]} >> 3) + 1;
        repeat =
            i > 0 && data[i] == data[i - 1] ? std::min<size_t>(repeat * times, 1u << 20) : times;
        for (size_t n = 0; n < repeat && text.size() < kMaxText; ++n) {
            switch (step) {
                case 0:
                case 1:
                    text += kOpen[step];
                    stack.push_back(step == 0 ? 'a' : 'd');
                    break;
                case 2:
                    if (!stack.empty()) {
                        text += stack.back() == 'a' ? "</array>" : "</dict>";
                        stack.pop_back();
                    }
                    break;
                case 3:
                    text += "<!-- <array> </dict> -->";
                    break;
                case 4:
                    text +=
                        stack.empty() || stack.back() == 'a' ? "<array/>" : "<key>e</key><dict/>";
                    break;
                case 5:
                    text += stack.empty() || stack.back() == 'a' ? "<real>1</real>"
                                                                 : "<key>r</key><real>1</real>";
                    break;
                case 6:
                    text += "<![CDATA[ </array> ]]>";
                    break;
                default:
                    text += "\n  ";
            }
        }
    }
    *depthOut = stack.size();
    while (close && !stack.empty()) {
        text += stack.back() == 'a' ? "</array>" : "</dict>";
        stack.pop_back();
    }
    text += "</array><key>duration</key><real>0.5</real></dict></plist>";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t depth = 0;
    const std::string closed = fromRecipe(data, size, true, &depth);
    check(closed);
    // A recipe closed at its end is a whole definition: its duration is read past the nesting.
    engine::ParticleDefinition def;
    std::string reason;
    if (!engine::parseParticlePlist(closed, &def, &reason) || def.duration != 0.5) {
        std::abort();
    }
    if (depth > 0) {
        // Left open, the containers swallow the rest: refused.
        const std::string open = fromRecipe(data, size, false, &depth);
        def = engine::ParticleDefinition{};
        if (engine::parseParticlePlist(open, &def, &reason)) {
            std::abort();
        }
    }
    return 0;
}
