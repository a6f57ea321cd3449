#pragma once
// Whole-file reads of the player's inputs (scripts) and writes of its outputs (dumps,
// recordings, the report page).
#include <string>

namespace player {

// Writes `bytes` as the whole content of `path`. On failure sets *error (when given) to
// "cannot write <what> <path>" and returns false.
bool writeTextFile(const std::string& path, const std::string& bytes, const std::string& what,
                   std::string* error);

// Reads the whole content of `path` into *bytes. On failure (a missing file, a folder) sets
// *error to "cannot read <what> <path>: <reason>" and returns false.
bool readTextFile(const std::string& path, const std::string& what, std::string* bytes,
                  std::string* error);

}  // namespace player
