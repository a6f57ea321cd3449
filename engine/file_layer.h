#pragma once
// The system calls under the durable file helpers, behind one replaceable layer, so that a test
// can make any open, write, sync or rename fail as a sick or full disk would. The default layer
// calls the system directly; each call returns what the system call returns and sets errno.
#include <sys/types.h>

#include <cstddef>

namespace engine {

class FileLayer {
public:
    virtual ~FileLayer() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
};

// The layer in use; never null.
FileLayer& fileLayer();
// Replaces the layer (null: back to the system's). The caller keeps `layer` alive while it is
// installed; the store is used from one thread, so installing is not synchronised.
void setFileLayer(FileLayer* layer);

}  // namespace engine
