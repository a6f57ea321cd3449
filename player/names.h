#pragma once
// What the player says when a script or a command line names something that does not exist:
// the nearest known names ("did you mean") and, when the list is short, every valid one.
#include <string>
#include <string_view>
#include <vector>

namespace player {

// Edit distance between two names, letters compared without case (a swap of two neighbours is
// one edit).
int nameDistance(std::string_view a, std::string_view b);

// The known names nearest to `word` (at most three, nearest first, ties in the order given);
// none when nothing is near enough to be a slip of the keyboard.
std::vector<std::string> nearestNames(std::string_view word, const std::vector<std::string>& known);

// "; did you mean 'B'?" (or 'A' or 'B'), then "; one of: A, B, C" when the list has at most
// `listAtMost` names, else "; `vellumire list WHAT` shows them all" when `listCommand` is given.
// Empty when there is nothing to add.
std::string suggestionText(std::string_view word, const std::vector<std::string>& known,
                           std::string_view listCommand = {}, size_t listAtMost = 24);

}  // namespace player
