#include "engine/action_blocks.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VELLUMIRE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUMIRE_ASAN 1
#endif
#endif

#ifdef VELLUMIRE_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POISON(p, n) static_cast<void>(0)
#define UNPOISON(p, n) static_cast<void>(0)
#endif

namespace engine::action_blocks {

namespace {

// In front of every block: its size class (0: a large block of its own) and, while the block
// is free, the next free block of its class.
struct alignas(kAlign) Header {
    Header* nextFree = nullptr;
    uint32_t sizeClass = 0;
};
static_assert(sizeof(Header) == kAlign);

constexpr size_t kLargest = 2048;  // larger blocks go to the heap one by one
constexpr size_t kClasses = kLargest / kAlign + 1;
constexpr size_t kChunk = 64 * 1024;

class Pool {
public:
    void* allocate(size_t bytes) {
        const size_t size = roundUp(bytes == 0 ? 1 : bytes);
        if (size > kLargest) {
            auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
            ::new (h) Header{};
            return h + 1;
        }
        const size_t cls = size / kAlign;
        Header* h = free_[cls];
        if (h != nullptr) {
            free_[cls] = h->nextFree;
            h->nextFree = nullptr;
            UNPOISON(h + 1, size);
            return h + 1;
        }
        const size_t need = sizeof(Header) + size;
        if (static_cast<size_t>(end_ - at_) < need) {
            // The rest of the chunk stays unused: chunks are never given back, blocks are.
            at_ = static_cast<std::byte*>(::operator new (kChunk, std::align_val_t{kAlign}));
            end_ = at_ + kChunk;
            chunks_.push_back(at_);
        }
        h = ::new (at_) Header{nullptr, static_cast<uint32_t>(cls)};
        at_ += need;
        return h + 1;
    }

    void release(void* block) noexcept {
        Header* h = static_cast<Header*>(block) - 1;
        if (h->sizeClass == 0) {
            ::operator delete(h);
            return;
        }
        assert(h->sizeClass < kClasses);
        POISON(block, h->sizeClass * kAlign);
        h->nextFree = free_[h->sizeClass];
        free_[h->sizeClass] = h;
    }

private:
    std::array<Header*, kClasses> free_{};
    std::byte* at_ = nullptr;
    std::byte* end_ = nullptr;
    std::vector<std::byte*> chunks_;  // every chunk, kept for the life of the program
};

Pool& pool() {
    // Never destroyed: trees may still be given back while statics go away at exit.
    static Pool* p = new Pool;
    return *p;
}

}  // namespace

void* allocate(size_t bytes) {
    return pool().allocate(bytes);
}

void release(void* block) noexcept {
    if (block != nullptr) {
        pool().release(block);
    }
}

}  // namespace engine::action_blocks
