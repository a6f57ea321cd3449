#pragma once
// Whole-file writes of the player's outputs (dumps, recordings, the report page).
#include <string>

namespace player {

// Writes `bytes` as the whole content of `path`. On failure sets *error (when given) to
// "cannot write <what> <path>" and returns false.
bool writeTextFile(const std::string& path, const std::string& bytes, const std::string& what,
                   std::string* error);

}  // namespace player
