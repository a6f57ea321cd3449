#pragma once
// The names a script can use, as the game knows them: screen classes, host methods, saved keys,
// sounds and images. `vellumire list` prints them, and the errors for an unknown name take their
// "did you mean" from them.
#include <string>
#include <vector>

namespace player {

// Every screen class `goto` can open, in the screen table's order.
const std::vector<std::string>& screenClassNames();
// Every host method the game may call, "METHOD SIG" each ("rateUs ()V").
const std::vector<std::string>& hostMethodLines();
// The methods alone, for suggestions.
const std::vector<std::string>& hostMethodNames();
// Every key the game saves, in the order a first run writes them.
const std::vector<std::string>& savedKeyNames();
// Every sound file of the asset pack (effects and music), sorted.
const std::vector<std::string>& soundNames();
// Every image and particle definition of the asset pack, sorted: what an image selector names.
const std::vector<std::string>& imageNames();

}  // namespace player
