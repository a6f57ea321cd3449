// Every tree's block: a tree is made in one block and gives it back whole through its root.
#include "engine/action_tree.h"

#include <new>

#include "engine/action_blocks.h"

namespace engine {

void* Action::operator new(size_t bytes) {
    return action_blocks::allocate(bytes);
}

void Action::operator delete(Action* root, std::destroying_delete_t) noexcept {
    const size_t bytes = root->treeBytes();
    root->~Action();
    action_blocks::release(root, bytes);
}

void Action::operator delete(void* block, size_t bytes) noexcept {
    action_blocks::release(block, bytes);
}

}  // namespace engine
