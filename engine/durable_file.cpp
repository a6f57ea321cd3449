/*
 * Reads whole files up to a size limit and offers the steps for replacing a file without exposing
 * a half-written one. The steps fit together in this order: writeTempBeside() puts the synced data
 * under a temporary name, renameFile() moves it over the target, and syncParentFolder() makes the
 * rename last. Opens, writes, syncs and renames go through fileLayer(), while the other system
 * calls are made directly. Failure reasons are mostly built from errno, so they are taken before
 * any clean-up.
 */
#include "engine/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/file_layer.h"

namespace engine {
namespace {

// Reads errno, so call it before a close or unlink can overwrite the cause.
std::string why(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "a.txt" gives ".", "/a.txt" gives "/" and "out/a.txt" gives "out".
std::string parentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Closes `fd`, keeping errno as it was (for the reason of an earlier failure).
void closeKeepingErrno(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    // One write may take less than it was offered: if 4 of 10 bytes go out, the next round offers
    // the remaining 6. Empty data succeeds without a write.
    while (done < data.size()) {
        const ssize_t n = fileLayer().write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;  // a write that makes no progress: treat the disk as full
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ReadResult readWholeFile(const std::string& path, size_t maxBytes, std::string* out,
                         std::string* reason) {
    // Cleared first, then filled as the file is read, so after a failure it may hold only a part.
    // Use it on Ok alone.
    out->clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; O_NOFOLLOW: a link is not the file.
    const int fd =
        fileLayer().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        *reason = errno == ELOOP ? "is a symbolic link: " + path : why("cannot open", path);
        return ReadResult::Failed;
    }
    struct stat st {};
    // Looks at the open descriptor, not the path, so the file checked is the file read. This also
    // turns away a FIFO, which the non-blocking open lets through.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = "not a regular file: " + path;
        ::close(fd);
        return ReadResult::Failed;
    }
    // Refuses a big file before reading it. A file of exactly maxBytes is accepted.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        *reason = "larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return ReadResult::TooLarge;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out->append(buffer, static_cast<size_t>(n));
            if (out->size() > maxBytes) {  // grew while being read
                *reason = "larger than " + std::to_string(maxBytes) + " bytes";
                ::close(fd);
                return ReadResult::TooLarge;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            *reason = why("cannot read", path);
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// Returns the temporary file's name, or an empty string with *reason set. Being in the target's
// folder keeps the later rename within one file system.
std::string writeTempBeside(const std::string& target, const std::string& data,
                            std::string* reason) {
    static std::atomic<unsigned> counter{0};
    std::string tmp;
    int fd = -1;
    // The process id separates processes and the counter separates calls within one, as in
    // "a.txt.tmp.812.1". A name left by an earlier process can still be taken, and only that error
    // leads to another try.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
        fd = fileLayer().open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        *reason = why("cannot create", tmp);
        return "";
    }
    const auto fail = [&](const char* what) {
        *reason = why(what, tmp);
        closeKeepingErrno(fd);
        ::unlink(tmp.c_str());
        return std::string();
    };
    if (!writeAll(fd, data)) {
        return fail("cannot write");
    }
    // The data must be on the disk before a rename gives it the target's name, or a power cut
    // could leave that name with incomplete content.
    if (fileLayer().fsync(fd) != 0) {
        return fail("cannot sync");
    }
    // Does not go through fail(), which would close the descriptor a second time.
    if (::close(fd) != 0) {
        *reason = why("cannot close", tmp);
        ::unlink(tmp.c_str());
        return "";
    }
    return tmp;
}

// For "a.txt" this removes "a.txt.tmp" and names starting with "a.txt.tmp.", but not "a.txt.bak".
// Temporary files still being written match too, so call it when no write to this target is under
// way.
void removeTempLeftovers(const std::string& target) {
    const std::string folder = parentFolder(target);
    const std::string exact = baseName(target) + ".tmp";
    const std::string prefix = exact + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != exact && name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        struct stat st {};
        // Links are not followed, so a link or folder with a matching name stays.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

// An existing file at `to` is replaced in one step, as POSIX rename does.
bool renameFile(const std::string& from, const std::string& to, std::string* reason) {
    if (fileLayer().rename(from.c_str(), to.c_str()) != 0) {
        *reason = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool renameToFreeName(const std::string& from, const std::string& to, std::string* placed,
                      std::string* reason) {
    constexpr int kMaxCopies = 1000;
    for (int i = 0; i < kMaxCopies; ++i) {
        // Tries `to` itself, then `to`.1 up to `to`.999.
        const std::string name = i == 0 ? to : to + "." + std::to_string(i);
        struct stat st {};
        // lstat sees a link itself, so even one that points nowhere counts as taken.
        if (::lstat(name.c_str(), &st) == 0 || errno != ENOENT) {
            continue;  // taken (or cannot be looked at): never replace it
        }
        if (!renameFile(from, name, reason)) {
            return false;
        }
        *placed = name;
        return true;
    }
    *reason = "no free name beside " + to + " (" + std::to_string(kMaxCopies) + " copies kept)";
    return false;
}

bool syncParentFolder(const std::string& path, std::string* reason) {
    const std::string dir = parentFolder(path);
    const int fd = fileLayer().open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        *reason = why("cannot open folder", dir);
        return false;
    }
    // Some file systems cannot sync a folder at all; they order renames themselves.
    const bool ok = fileLayer().fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    if (!ok) {
        *reason = why("cannot sync folder", dir);
    }
    ::close(fd);
    return ok;
}

// A path ending in a slash gives an empty string.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace engine
