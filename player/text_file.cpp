/*
 * Reads and writes whole files and streams, with care for links and half-written results. The
 * whole-file writers meet in writeInside, which fills a temporary file and renames it over the
 * target; they differ in how they split the path and which links they follow. Names inside a
 * folder are walked from descriptor to descriptor by openParent, which openStreamInside shares.
 * Failures travel as a `reason` taken from errno, so errno must be read before another call can
 * change it, and the outer functions add what was being written.
 */
#include "player/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace player {

namespace fs = std::filesystem;

namespace {

// Splits at slashes and drops empty parts and ".", so "a//./b/" gives a and b. ".." is kept for
// checkedName to refuse.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// Used for the paths in messages; files are opened through descriptors instead.
std::string joined(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir == ".") {
        return name;
    }
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Why `part` inside the folder `fd` could not be opened as errno says: a link gets its own words.
std::string reasonAt(int fd, const std::string& part) {
    // fstatat may overwrite errno, so the original error is saved first.
    const int saved = errno;
    struct stat st {};
    if (::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            return part + " is a symbolic link, which is not followed";
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            return part + " is not a regular file";
        }
    }
    return std::strerror(saved);
}

// A descriptor of the folder holding the last component of `parts`, walked from `dir` without
// following links and making missing folders; -1 with *reason.
int openParent(const std::string& dir, const std::vector<std::string>& parts, std::string* reason) {
    // `dir` itself may be a link and must exist; only the names below it are walked strictly. The
    // caller closes the descriptor that is returned.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return -1;
    }
    // Stops before the last part, which is the file. For a name of one part the loop does nothing
    // and `dir` itself is returned.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const char* part = parts[i].c_str();
        // Opening relative to the folder already held means that renaming a folder higher up
        // cannot redirect the rest of the walk.
        int next = ::openat(fd, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // EEXIST means that someone else made the folder in the meantime, which serves as well.
        // The second open has the same flags, so a link put there is still refused.
        if (next < 0 && errno == ENOENT && (::mkdirat(fd, part, 0755) == 0 || errno == EEXIST)) {
            next = ::openat(fd, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            *reason = reasonAt(fd, parts[i]);
            ::close(fd);
            return -1;
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

// The empty check comes first because front() needs a character. Every ".." is refused, even in
// "a/../b", which would end up inside.
bool checkedName(const std::string& name, std::vector<std::string>* parts, std::string* reason) {
    *parts = components(name);
    if (parts->empty() || name.front() == '/') {
        *reason = "not a file name inside the folder";
        return false;
    }
    for (const std::string& p : *parts) {
        if (p == "..") {
            *reason = "'..' would leave the folder";
            return false;
        }
    }
    return true;
}

// Readers see either the old file or the complete new one, and a failure leaves the old one in
// place. `name` may contain folders, which are made as needed.
bool writeInside(const std::string& dir, const std::string& name, const std::string& bytes,
                 std::string* reason) {
    // Shared by all threads; together with the process id it gives each write its own temporary,
    // such as index.html.tmp.4321.1. removeDeadFiles relies on this form.
    static std::atomic<unsigned> counter{0};
    std::vector<std::string> parts;
    if (!checkedName(name, &parts, reason)) {
        return false;
    }
    const int folder = openParent(dir, parts, reason);
    if (folder < 0) {
        return false;
    }
    const std::string& base = parts.back();
    const std::string tmp =
        base + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
    // The temporary lies in the target's own folder because a rename cannot cross file systems.
    const int fd =
        ::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *reason = std::strerror(errno);
        ::close(folder);
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok) {
        *reason = std::strerror(errno);
    }
    // Some file systems report a failed write only on close. The descriptor is closed in either
    // case, but an earlier reason is not overwritten.
    if (::close(fd) != 0 && ok) {
        ok = false;
        *reason = std::strerror(errno);
    }
    // The rename replaces whatever name is there; if that is a link, the link goes and its target
    // stays untouched.
    if (ok && ::renameat(folder, tmp.c_str(), folder, base.c_str()) != 0) {
        ok = false;
        *reason = std::strerror(errno);
    }
    if (!ok) {
        ::unlinkat(folder, tmp.c_str(), 0);
    }
    ::close(folder);
    return ok;
}

}  // namespace

// Callers take the reason from errno after a false. Empty input succeeds without a write.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may accept only part of the bytes, so the loop goes on from `done`.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of nothing sets no errno; ENOSPC gives the caller something meaningful to
            // report.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeFileInside(const std::string& dir, const std::string& name, const std::string& bytes,
                     const std::string& what, std::string* error) {
    std::string reason;
    if (writeInside(dir, name, bytes, &reason)) {
        return true;
    }
    if (error != nullptr) {
        *error = "cannot write " + what + joined(dir, name) + ": " + reason;
    }
    return false;
}

bool writeTextFile(const std::string& path, const std::string& bytes, const std::string& what,
                   std::string* error) {
    // Everything before the last slash is the folder, so "out/junit.xml" goes into "out", which
    // must already exist. Links in that part are followed. A path ending in a slash leaves an
    // empty name, which checkedName refuses.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return writeFileInside(".", path, bytes, what, error);
    }
    const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string reason;
    if (writeInside(dir, path.substr(slash + 1), bytes, &reason)) {
        return true;
    }
    if (error != nullptr) {
        *error = "cannot write " + what + path + ": " + reason;
    }
    return false;
}

bool isInsideFolder(const std::string& path, const std::string& dir) {
    std::error_code ec;
    // Only the parent is resolved, so the file need not exist yet, and links among the existing
    // folders are seen through.
    const fs::path parent = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
    const fs::path folder = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    if (ec) {
        return false;
    }
    // With the folder /a/out, a file in /a/out/x gives "x" and is inside, one directly in it gives
    // ".", and one in /a/out2 gives "../out2" and is outside. Comparing text beginnings would take
    // the last for inside.
    const fs::path rel = parent.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

void removeDeadTemporaries(const std::string& dir, const std::string& name) {
    removeDeadFiles(dir, name + ".tmp.");
}

// Removes what processes that no longer run left behind: files named `prefix` plus a process id.
// Anything that does not fit the pattern exactly is kept, and errors are passed over.
void removeDeadFiles(const std::string& dir, const std::string& prefix) {
    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (folder == nullptr) {
        return;
    }
    // Names are collected first and deleted afterwards, so the folder does not change while it is
    // being read.
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view file(entry->d_name);
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // "PID" or "PID.N": the process that wrote it, and its count.
        const std::string_view rest = file.substr(prefix.size());
        const size_t dot = std::min(rest.find('.'), rest.size());
        long long pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
        // "4321" and "4321.7" pass; "4321x", "4321." and "4321.a" do not. Ids of 0 or less are
        // refused because kill would take them for process groups.
        if (ec != std::errc() || end != rest.data() + dot || pid <= 0 ||
            (dot < rest.size() &&
             (dot + 1 == rest.size() ||
              rest.find_first_not_of("0123456789", dot + 1) != std::string_view::npos))) {
            continue;
        }
        // Signal 0 sends nothing and only asks whether the process exists. Just ESRCH proves it
        // gone; EPERM means that it lives under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            dead.emplace_back(file);
        }
    }
    const int fd = ::dirfd(folder);
    for (const std::string& file : dead) {
        struct stat st {};
        if (::fstatat(fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(fd, file.c_str(), 0);
        }
    }
    ::closedir(folder);
}

// Writes to a path as given, following links, unlike the names inside a folder. Devices and FIFOs
// are written into directly, while regular files are replaced by way of writeInside.
bool writeNamedFile(const std::string& path, const std::string& bytes, const std::string& what,
                    std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr) {
            *error = "cannot write " + what + path + ": " + reason;
        }
        return false;
    };
    struct stat st {};
    // Stays the given path when nothing exists there yet.
    std::string target = path;
    if (::stat(path.c_str(), &st) == 0) {
        // Renaming a temporary over a FIFO or device would put a plain file in its place, so the
        // bytes go straight in.
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                return fail(std::strerror(errno));
            }
            const bool written = writeAll(fd, bytes);
            // Saved because close may change errno before the write error is reported.
            const int writeErrno = errno;
            if (::close(fd) != 0 && written) {
                return fail(std::strerror(errno));
            }
            return written ? true : fail(std::strerror(writeErrno));
        }
        if (S_ISDIR(st.st_mode)) {
            return fail("it is a folder");
        }
        if (!S_ISREG(st.st_mode)) {
            return fail("not a regular file, a FIFO or a character device");
        }
        // Through any links to the file they lead to: that file is replaced, the links stay.
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real) == nullptr) {
            return fail(std::strerror(errno));
        }
        target = real;
    } else if (errno == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link to a file not made yet: the file is made where the link leads.
        std::error_code ec;
        // realpath fails when the final target is missing, so the links are followed by hand.
        fs::path at = path;
        // The limit of 40 ends a chain of links that runs in a circle.
        for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
            const fs::path to = fs::read_symlink(at, ec);
            if (ec) {
                return fail(ec.message());
            }
            // A relative link counts from the folder it lies in: /a/l leading to ../b/f gives
            // /a/../b/f.
            at = to.is_absolute() ? to : at.parent_path() / to;
        }
        target = at.string();
    } else if (errno != ENOENT) {
        return fail(std::strerror(errno));
    }
    const size_t slash = target.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Clears temporaries of killed runs for this target before a new one is made.
    removeDeadTemporaries(dir, base);
    std::string reason;
    return writeInside(dir, base, bytes, &reason) ? true : fail(reason);
}

// Returns a descriptor that the caller must close, or -1 with a message. Unlike writeInside, the
// file is visible under its name while it grows.
int openStreamInside(const std::string& dir, const std::string& name, const std::string& what,
                     std::string* error) {
    std::string reason;
    std::vector<std::string> parts;
    int fd = -1;
    if (checkedName(name, &parts, &reason)) {
        const int folder = openParent(dir, parts, &reason);
        if (folder >= 0) {
            // An earlier file of this one name goes first and the stream starts a new one: the
            // file system frees the old one without the wait that truncating a just-written file
            // costs (and a truncated file is written out when it is closed, which the next run
            // waits for). Anything else there (a link, a FIFO, a file with other names) is
            // refused below; a file made there in between is emptied.
            struct stat old {};
            if (::fstatat(folder, parts.back().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(old.st_mode) && old.st_nlink == 1) {
                ::unlinkat(folder, parts.back().c_str(), 0);
            }
            // There is no O_TRUNC because the file must be checked before it is emptied.
            // O_NONBLOCK keeps the open from hanging on a FIFO without a reader; it is taken off
            // again once the file is known to be regular.
            fd = ::openat(folder, parts.back().c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            struct stat st {};
            if (fd < 0) {
                reason = reasonAt(folder, parts.back());
            } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                reason = "not a regular file";
                ::close(fd);
                fd = -1;
            } else if (st.st_nlink > 1) {
                // Another name of the same file, maybe outside the folder: writing would reach it.
                reason = parts.back() + " has other names (hard links), which would be written too";
                ::close(fd);
                fd = -1;
            } else if ((st.st_size != 0 && ::ftruncate(fd, 0) != 0) ||
                       ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
                reason = std::strerror(errno);
                ::close(fd);
                fd = -1;
            }
            ::close(folder);
        }
    }
    if (fd < 0) {
        *error = "cannot write " + what + joined(dir, name) + ": " + reason;
    }
    return fd;
}

// Reads in binary mode, so the bytes arrive unchanged. `*bytes` is set only after the whole file
// was read.
bool readTextFile(const std::string& path, const std::string& what, std::string* bytes,
                  std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + what + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[8192];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    // A folder opens but cannot be read: fread fails and sets the error flag.
    const int readErrno = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + what + path + ": " + std::strerror(readErrno);
        return false;
    }
    *bytes = std::move(text);
    return true;
}

StreamedTextFile::~StreamedTextFile() {
    std::string ignored;
    static_cast<void>(close(&ignored));  // whoever cared has closed it already
}

// Empties the file at once and writes to it directly, without a temporary. If opening fails, file_
// is null and append refuses every piece.
bool StreamedTextFile::open(const std::string& path, const std::string& what, std::string* error) {
    std::string ignored;
    static_cast<void>(close(&ignored));  // a file still open from before is given up
    path_ = path;
    what_ = what;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write " + what + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Flushes after each piece, so what was appended has reached the system even if the process dies
// later. The first failure sticks: nothing more is written, and close reports it.
bool StreamedTextFile::append(std::string_view bytes) {
    if (file_ == nullptr || failed_) {
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0) {
        failed_ = true;
    }
    return !failed_;
}

// May be called again: with no file open it returns true and leaves `*error` alone, even after an
// earlier close that failed.
bool StreamedTextFile::close(std::string* error) {
    if (file_ == nullptr) {
        return true;
    }
    if (std::fflush(file_) != 0) {
        failed_ = true;
    }
    // fclose gives up the file even when it fails, so file_ is cleared in both cases.
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    if (failed_) {
        *error = "cannot write " + what_ + path_;
    }
    return !failed_;
}

}  // namespace player
