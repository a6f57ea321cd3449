#pragma once
// A file layer that fails the calls a test asks for, as a sick or full disk does: the Nth open,
// write, fsync or rename (once, or that one and every later one), opens of one path, or every
// write beyond a number of bytes (a full disk). It counts every call. Installed while it lives.
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include "engine/file_layer.h"

namespace services_test {

class FaultyFileLayer : public engine::FileLayer {
public:
    enum class Op { Open, Write, Fsync, Rename };
    static constexpr std::array<Op, 4> kOps = {Op::Open, Op::Write, Op::Fsync, Op::Rename};
    static const char* name(Op op) {
        switch (op) {
            case Op::Open:
                return "open";
            case Op::Write:
                return "write";
            case Op::Fsync:
                return "fsync";
            case Op::Rename:
                return "rename";
        }
        return "?";
    }

    FaultyFileLayer() { engine::setFileLayer(this); }
    ~FaultyFileLayer() override { engine::setFileLayer(nullptr); }
    FaultyFileLayer(const FaultyFileLayer&) = delete;
    FaultyFileLayer& operator=(const FaultyFileLayer&) = delete;

    // Fails call number `n` (1-based, counted from now) of `op` with `error`; with `forever`
    // every later call of it fails too.
    void failNth(Op op, int n, bool forever, int error = EIO) {
        Fault& f = faults_[index(op)];
        f = Fault{calls_[index(op)] + n, forever, error};
    }
    // Opens of exactly this path fail with `error` (EACCES: no permission).
    void failOpenOf(const std::string& path, int error) {
        blockedPath_ = path;
        blockedError_ = error;
    }
    // Creating files and renaming fail with `error`, as in a read-only folder.
    void readOnly(int error = EACCES) { readOnlyError_ = error; }
    // Writes succeed until `bytes` more have been written, then fail with ENOSPC; the write that
    // crosses the limit writes what still fits.
    void diskFullAfter(size_t bytes) {
        diskFull_ = true;
        room_ = bytes;
    }
    void heal() {
        faults_ = {};
        blockedPath_.clear();
        readOnlyError_ = 0;
        diskFull_ = false;
    }
    int calls(Op op) const { return calls_[index(op)]; }

    int open(const char* path, int flags, mode_t mode) override {
        if (path == blockedPath_) {
            errno = blockedError_;
            return -1;
        }
        if (readOnlyError_ != 0 && (flags & O_CREAT) != 0) {
            errno = readOnlyError_;
            return -1;
        }
        return hit(Op::Open) ? -1 : engine::FileLayer::open(path, flags, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (hit(Op::Write)) {
            return -1;
        }
        if (diskFull_) {
            if (room_ == 0) {
                errno = ENOSPC;
                return -1;
            }
            size = std::min(size, room_);
        }
        const ssize_t n = engine::FileLayer::write(fd, data, size);
        if (diskFull_ && n > 0) {
            room_ -= static_cast<size_t>(n);
        }
        return n;
    }
    int fsync(int fd) override { return hit(Op::Fsync) ? -1 : engine::FileLayer::fsync(fd); }
    int rename(const char* from, const char* to) override {
        if (readOnlyError_ != 0) {
            errno = readOnlyError_;
            return -1;
        }
        return hit(Op::Rename) ? -1 : engine::FileLayer::rename(from, to);
    }

private:
    struct Fault {
        int at = 0;  // call number that fails; 0 = none
        bool forever = false;
        int error = EIO;
    };
    static size_t index(Op op) { return static_cast<size_t>(op); }
    bool hit(Op op) {
        const int call = ++calls_[index(op)];
        const Fault& f = faults_[index(op)];
        if (f.at != 0 && (call == f.at || (f.forever && call > f.at))) {
            errno = f.error;
            return true;
        }
        return false;
    }

    std::array<int, 4> calls_{};
    std::array<Fault, 4> faults_{};
    std::string blockedPath_;
    int blockedError_ = 0;
    int readOnlyError_ = 0;
    bool diskFull_ = false;
    size_t room_ = 0;
};

}  // namespace services_test
