#include "engine/action_blocks.h"

#include <array>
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

constexpr size_t kLargest = 2048;  // larger blocks go to the heap one by one
constexpr size_t kClasses = kLargest / kAlign + 1;
constexpr size_t kChunk = 64 * 1024;

// A free block holds the next free block of its size.
struct FreeBlock {
    FreeBlock* next;
};

class Pool {
public:
    void* allocate(size_t bytes) {
        const size_t size = roundUp(bytes == 0 ? 1 : bytes);
        if (size > kLargest) {
            return ::operator new(size);
        }
        FreeBlock*& head = free_[size / kAlign];
        if (head != nullptr) {
            FreeBlock* block = head;
            UNPOISON(block, size);
            head = block->next;
            return block;
        }
        if (static_cast<size_t>(end_ - at_) < size) {
            // The rest of the chunk stays unused: chunks are kept, blocks are reused.
            at_ = static_cast<std::byte*>(::operator new(kChunk));
            end_ = at_ + kChunk;
            chunks_.push_back(at_);
        }
        void* block = at_;
        at_ += size;
        return block;
    }

    void release(void* block, size_t bytes) noexcept {
        const size_t size = roundUp(bytes == 0 ? 1 : bytes);
        if (size > kLargest) {
            ::operator delete(block);
            return;
        }
        FreeBlock*& head = free_[size / kAlign];
        head = ::new (block) FreeBlock{head};
        POISON(block, size);
    }

private:
    std::array<FreeBlock*, kClasses> free_{};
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

void release(void* block, size_t bytes) noexcept {
    if (block != nullptr) {
        pool().release(block, bytes);
    }
}

}  // namespace engine::action_blocks
