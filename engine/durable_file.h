#pragma once
// Small POSIX file helpers for writes that survive a kill or a power cut: whole-file reads,
// writes that reach the disk before they return, renames and folder syncs. Every failure comes
// back as false with a readable reason.
#include <string>

namespace engine {

enum class ReadResult { Ok, Missing, Failed };
[[nodiscard]] ReadResult readWholeFile(const std::string& path, std::string* out,
                                       std::string* reason);

// Creates or truncates `path`, writes all of `data` and syncs the file to the disk.
[[nodiscard]] bool writeAndSync(const std::string& path, const std::string& data,
                                std::string* reason);
[[nodiscard]] bool renameFile(const std::string& from, const std::string& to, std::string* reason);
// Syncs the folder holding `path`, so that a rename in it is on the disk.
[[nodiscard]] bool syncParentFolder(const std::string& path, std::string* reason);
// The last component of a path ("settings.txt" of "out/settings.txt").
std::string baseName(const std::string& path);

}  // namespace engine
