#pragma once
// Exclusive locks that keep two processes off one store file or one output folder. A lock is an
// flock() on an open file: the folder itself, or a lock file beside a file that is replaced by
// renames (so the lock stays on one file however often the file is rewritten). The system lets go
// of it when the process ends, however it ends, so a killed run never leaves a stale lock; a lock
// file is removed when its holder lets go of it (one left by a kill is simply taken again).
//
// Within one process a lock is shared: a second acquire of a file this process already holds
// takes another hold on it and succeeds, and the lock is let go with the last hold. So a run that
// holds its store for its whole life keeps it locked while the game closes and reopens the store.
#include <string>
#include <utility>

namespace engine {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept : key_(std::move(other.key_)) { other.key_.clear(); }
    FileLock& operator=(FileLock&& other) noexcept;

    // Locks the lock file at `path`, making it when it is absent (readable and writable by the
    // owner only; a link there is refused, never followed). False with a reason when another
    // process holds it ("in use by another process") or it cannot be made.
    [[nodiscard]] bool acquireFile(const std::string& path, std::string* reason);
    // Locks the folder `dir` itself; nothing is written into it.
    [[nodiscard]] bool acquireFolder(const std::string& dir, std::string* reason);
    void release();
    bool held() const { return !key_.empty(); }

private:
    bool acquire(const std::string& path, int flags, std::string* reason);
    std::string key_;  // device and inode of the locked file, "" when none is held
};

}  // namespace engine
