/*
 * Keeps the installed observer in one atomic pointer and hands out a shared do-nothing instance
 * while that pointer is null, so callers can use the result unchecked.
 */
#include "engine/observer.h"

#include <atomic>

namespace engine {
namespace {

EngineObserver& silentObserver() {
    static EngineObserver none;
    return none;
}

std::atomic<EngineObserver*>& installed() {
    static std::atomic<EngineObserver*> current{nullptr};
    return current;
}

}  // namespace

void setObserver(EngineObserver* o) {
    installed().store(o);
}

EngineObserver* observer() {
    EngineObserver* o = installed().load();
    return o != nullptr ? o : &silentObserver();
}

}  // namespace engine
