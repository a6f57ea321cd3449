#pragma once
// The settings store's values as one map, for the tests that write a generation through the
// store and look for it again after a cut-short write, a damage or a failing disk.
#include <map>
#include <string>

#include "engine/settings_store.h"

namespace services_test {

using Snapshot = std::map<std::string, int>;  // key -> value (booleans as 0/1)

// Two generations of a child's progress: a boolean, and a key the older one does not have.
inline const Snapshot kOld = {{"gen", 1}, {"makeuplens", 0}};
inline const Snapshot kNew = {{"gen", 2}, {"makeuplens", 1}, {"chack_lock_level", 2}};

// Sets every value of `s` in the store ("makeuplens" as a boolean), without flushing.
inline void setSnapshot(const Snapshot& s) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    for (const auto& [key, value] : s) {
        if (key == "makeuplens") {
            store->setBoolForKey(key, value != 0);
        } else {
            store->setIntegerForKey(key, value);
        }
    }
}

// The values the store holds now.
inline Snapshot storedSnapshot() {
    Snapshot s;
    for (const auto& [key, v] : engine::SettingsStore::getInstance()->values()) {
        s[key] =
            v.type == engine::SettingsStore::Value::Type::Bool ? (v.boolValue ? 1 : 0) : v.intValue;
    }
    return s;
}

}  // namespace services_test
