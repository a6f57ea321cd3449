/*
 * Passes opens, writes, syncs and renames straight to the system, unless a replacement layer is
 * installed, which fileLayer() then returns instead.
 */
#include "engine/file_layer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace engine {
namespace {

FileLayer* installed = nullptr;

}  // namespace

int FileLayer::open(const char* path, int flags, mode_t mode) {
    // The leading :: picks the system function; without it the method would call itself.
    return ::open(path, flags, mode);
}

ssize_t FileLayer::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int FileLayer::fsync(int fd) {
    return ::fsync(fd);
}

int FileLayer::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

FileLayer& fileLayer() {
    static FileLayer system;
    return installed != nullptr ? *installed : system;
}

void setFileLayer(FileLayer* layer) {
    installed = layer;
}

}  // namespace engine
