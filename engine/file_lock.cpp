#include "engine/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct Hold {
    int fd = -1;
    int count = 0;
    std::string removePath;  // the lock file, removed when the lock is let go
};

std::string identity(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The locks this process holds, by device and inode.
std::mutex& holdsMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, Hold>& holds() {
    static std::map<std::string, Hold> h;
    return h;
}

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        key_ = std::move(other.key_);
        other.key_.clear();
    }
    return *this;
}

bool FileLock::acquireFile(const std::string& path, std::string* reason) {
    return acquire(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, reason);
}

bool FileLock::acquireFolder(const std::string& dir, std::string* reason) {
    return acquire(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, reason);
}

bool FileLock::acquire(const std::string& path, int flags, std::string* reason) {
    release();
    const bool lockFile = (flags & O_CREAT) != 0;
    // A lock file is removed by the holder that lets it go; one that locked it in the meantime
    // holds a file no longer there, sees so, and starts again on the file now at the name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), flags, 0600);
        if (fd < 0) {
            *reason = errno == ELOOP ? "a symbolic link is in the way of the lock " + path
                                     : "cannot open the lock " + path + ": " + std::strerror(errno);
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            *reason = "cannot look at the lock " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        const std::string key = identity(st);
        std::lock_guard<std::mutex> guard(holdsMutex());
        auto& all = holds();
        if (const auto it = all.find(key); it != all.end()) {
            ::close(fd);  // held here already: one more hold on the same lock
            ++it->second.count;
            key_ = key;
            return true;
        }
        int locked = -1;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            *reason = error == EWOULDBLOCK ? path + " is in use by another process"
                                           : "cannot lock " + path + ": " + std::strerror(error);
            return false;
        }
        struct stat now {};
        if (lockFile && (::lstat(path.c_str(), &now) != 0 || identity(now) != key)) {
            ::close(fd);  // removed or replaced by its last holder while this one waited
            continue;
        }
        all[key] = Hold{fd, 1, lockFile ? path : std::string()};
        key_ = key;
        return true;
    }
    *reason = "cannot lock " + path + ": it keeps being replaced";
    return false;
}

void FileLock::release() {
    if (key_.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(holdsMutex());
    auto& all = holds();
    const auto it = all.find(key_);
    if (it != all.end() && --it->second.count == 0) {
        // The file goes while it is still locked, and only when it is still the one locked.
        struct stat st {};
        const std::string& path = it->second.removePath;
        if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && identity(st) == key_) {
            ::unlink(path.c_str());
        }
        ::close(it->second.fd);  // closing the last descriptor lets go of the lock
        all.erase(it);
    }
    key_.clear();
}

}  // namespace engine
