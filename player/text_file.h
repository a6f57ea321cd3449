#pragma once
// Every file the player writes goes through here: shots, dumps, recordings, the report page and
// the contact sheet as whole files, the trace and streamed records as streams. Reads of its
// inputs (scripts) too.
#include <cstdio>
#include <string>
#include <string_view>

namespace player {

// Writes `bytes` as the whole of the file `name` inside the folder `dir`, in one step: a new
// temporary file beside it, then a rename over the old one, so a failed write (a full disk, a
// file-size limit) leaves the old file or none, never a part of one. No link in `name` is
// followed: a link on the way to the file is refused, and a link at the file itself is replaced,
// never written through. Missing folders of `name` are made. `name` must be relative without
// ".." components. On failure sets *error (when given) to "cannot write <what><dir>/<name>:
// <reason>" and returns false.
[[nodiscard]] bool writeFileInside(const std::string& dir, const std::string& name,
                                   const std::string& bytes, const std::string& what,
                                   std::string* error);

// writeFileInside of the folder and last component of `path`.
[[nodiscard]] bool writeTextFile(const std::string& path, const std::string& bytes,
                                 const std::string& what, std::string* error);

// Writes `bytes` as the whole of the file the user named at `path` (--junit, --record), where it
// points: a regular file, or none yet, in one step as writeTextFile does, but through a link at
// `path` to the file it leads to (the link stays); a FIFO or a character device is written
// straight into (a FIFO waits for its reader). A folder or any other kind of file is refused.
// Temporary files of the same name that a killed process left are removed first.
[[nodiscard]] bool writeNamedFile(const std::string& path, const std::string& bytes,
                                  const std::string& what, std::string* error);

// Whether the file `path` is inside the folder `dir` (or a folder in it), its links on the way
// followed but not one at the file itself.
[[nodiscard]] bool isInsideFolder(const std::string& path, const std::string& dir);

// Removes the regular files inside `dir` named `prefix` + "PID" or `prefix` + "PID.N" that a
// process no longer running left there; those of a running process stay.
void removeDeadFiles(const std::string& dir, const std::string& prefix);
// The same for the temporary files of writeFileInside for `name` ("NAME.tmp.PID.N").
void removeDeadTemporaries(const std::string& dir, const std::string& name);

// Opens the file `name` inside `dir` for a stream of writes, as a new file in place of an earlier
// one (emptied when it appears in between), with the same rules for links as writeFileInside (a
// link at the file is refused, a symbolic one or a hard one); a FIFO or other special file is
// refused without blocking. Returns the descriptor, or -1 with *error set to
// "cannot write <what><dir>/<name>: <reason>".
[[nodiscard]] int openStreamInside(const std::string& dir, const std::string& name,
                                   const std::string& what, std::string* error);

// Writes all of `bytes` to the descriptor `fd`, again after an interrupted write. False with errno
// set (ENOSPC for a write that took nothing) when a write fails.
[[nodiscard]] bool writeAll(int fd, std::string_view bytes);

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
