#pragma once
// Small POSIX file helpers for writes that survive a kill or a power cut: bounded whole-file
// reads, new files written beside their target and synced before they return, renames and folder
// syncs. Every failure comes back as false (or an empty name) with a readable reason. The calls
// that can fail on a sick disk go through the replaceable file layer (engine/file_layer.h).
#include <cstddef>
#include <string>

namespace engine {

enum class ReadResult { Ok, Missing, TooLarge, Failed };
// Reads the whole of `path` when it is a regular file of at most `maxBytes`. A link at `path` is
// never followed, and a FIFO or device is never opened for blocking reads: anything but a
// regular file is Failed, with the reason.
[[nodiscard]] ReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string* out,
                                       std::string* reason);

// Writes `data` into a new file beside `target` ("<target>.tmp.<n>", created exclusively, so
// nothing already there is followed or reused; readable and writable by the owner only), syncs
// it and returns its path. "" on failure, with nothing left behind.
[[nodiscard]] std::string writeTempBeside(const std::string& target, const std::string& data,
                                          std::string* reason);
// Removes the regular files that writeTempBeside left beside `target` when a write was cut
// short ("<target>.tmp" and "<target>.tmp.*"); anything else of such a name is left alone.
void removeTempLeftovers(const std::string& target);

[[nodiscard]] bool renameFile(const std::string& from, const std::string& to, std::string* reason);
// Moves `from` to `to`, or when that name is taken to the first free one of "<to>.1", "<to>.2",
// ..., so that nothing already kept there is replaced. The name used goes to *placed.
[[nodiscard]] bool renameToFreeName(const std::string& from, const std::string& to,
                                    std::string* placed, std::string* reason);
// Syncs the folder holding `path`, so that a rename in it is on the disk.
[[nodiscard]] bool syncParentFolder(const std::string& path, std::string* reason);
// The last component of a path ("settings.txt" of "out/settings.txt").
std::string baseName(const std::string& path);

}  // namespace engine
