#pragma once
// Whole-file reads of the player's inputs (scripts) and writes of its outputs (dumps,
// recordings, the report page).
#include <cstdio>
#include <string>
#include <string_view>

namespace player {

// Writes `bytes` as the whole content of `path`. On failure sets *error (when given) to
// "cannot write <what> <path>" and returns false.
[[nodiscard]] bool writeTextFile(const std::string& path, const std::string& bytes,
                                 const std::string& what, std::string* error);

// Reads the whole content of `path` into *bytes. On failure (a missing file, a folder) sets
// *error to "cannot read <what> <path>: <reason>" and returns false.
[[nodiscard]] bool readTextFile(const std::string& path, const std::string& what,
                                std::string* bytes, std::string* error);

// A text file written as it goes: every append reaches the file (the process's buffers are
// flushed) before it returns, so a process that is killed loses nothing it appended.
class StreamedTextFile {
public:
    StreamedTextFile() = default;
    ~StreamedTextFile();
    StreamedTextFile(const StreamedTextFile&) = delete;
    StreamedTextFile& operator=(const StreamedTextFile&) = delete;

    // Creates (truncates) `path`. On failure sets *error to "cannot write <what> <path>: why".
    [[nodiscard]] bool open(const std::string& path, const std::string& what, std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    // Appends and flushes; false (and from then on) once a write failed.
    bool append(std::string_view bytes);
    // Closes; false with a message when any write failed.
    [[nodiscard]] bool close(std::string* error);

private:
    std::FILE* file_ = nullptr;
    std::string path_, what_;
    bool failed_ = false;
};

}  // namespace player
