#include "engine/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/durable_file.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/settings_file.h"

namespace engine {
namespace {

constexpr const char* kTag = "settings";
// A settings file holds a few dozen short lines; anything much larger is not one.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

std::string bakPath(const std::string& path) {
    return path + ".bak";
}
std::string damagedPath(const std::string& path) {
    return path + ".damaged";
}

enum class Load { Good, Missing, Damaged, Unreadable };

Load loadFile(const std::string& path, SettingsValues* values, std::string* reason) {
    std::string text;
    switch (readWholeFile(path, kMaxFileBytes, &text, reason)) {
        case ReadResult::Missing:
            return Load::Missing;
        case ReadResult::Failed:
            return Load::Unreadable;
        case ReadResult::TooLarge:
            return Load::Damaged;
        case ReadResult::Ok:
            break;
    }
    return decodeSettings(text, values, reason) ? Load::Good : Load::Damaged;
}

// Moves a damaged file out of the way, keeping its bytes for a later look. Earlier damaged copies
// stay: a new one takes the next free name.
void keepAside(const std::string& path, const std::string& reason) {
    std::string why;
    std::string placed;
    if (renameToFreeName(path, damagedPath(path), &placed, &why)) {
        logf(kTag, "%s is damaged (%s); kept aside as %s", baseName(path).c_str(), reason.c_str(),
             baseName(placed).c_str());
    } else {
        logf(kTag, "%s is damaged (%s) and cannot be kept aside: %s", baseName(path).c_str(),
             reason.c_str(), why.c_str());
    }
}

// What was read of the last good copy, when the main file is damaged or gone.
struct Backup {
    Load state = Load::Missing;
    SettingsValues values;
    std::string reason;
};

// The values to start from when the main file is damaged or gone: the last good copy, or the
// defaults when there is none. A damaged copy is kept aside.
SettingsValues recoverFrom(const std::string& path, const Backup& bak) {
    if (bak.state == Load::Good) {
        logf(kTag, "loaded the last good copy %s", baseName(bakPath(path)).c_str());
        return bak.values;
    }
    if (bak.state == Load::Damaged) {
        keepAside(bakPath(path), bak.reason);
    }
    logf(kTag, "no good copy of %s; starting from defaults", baseName(path).c_str());
    return {};
}

// Copies the current file to "<file>.bak" when it is good, through a temporary file of its own,
// so the backup is always a whole good copy. Best effort: the new content is saved either way.
void keepBackup(const std::string& path) {
    std::string text;
    std::string reason;
    if (readWholeFile(path, kMaxFileBytes, &text, &reason) != ReadResult::Ok) {
        return;
    }
    SettingsValues check;
    if (!decodeSettings(text, &check, &reason)) {
        return;  // never let a bad file replace the last good copy
    }
    const std::string bak = bakPath(path);
    const std::string bakTmp = writeTempBeside(bak, text, &reason);
    if (bakTmp.empty() || !renameFile(bakTmp, bak, &reason)) {
        if (!bakTmp.empty()) {
            ::unlink(bakTmp.c_str());
        }
        logf(kTag, "cannot keep a copy of %s: %s", baseName(path).c_str(), reason.c_str());
    }
}

// Writes the values to `path`: a temporary file, synced; then the backup of the old file; then
// the rename over it and the sync of the folder. A kill at any instant leaves the old or the new
// file whole.
bool persist(const std::string& path, const SettingsValues& values, std::string* reason) {
    const std::string tmp = writeTempBeside(path, encodeSettings(values), reason);
    if (tmp.empty()) {
        return false;
    }
    keepBackup(path);
    if (!renameFile(tmp, path, reason)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return syncParentFolder(path, reason);
}

// Whether the file and its folder (where the temporary file and the backup go) can be written.
bool writable(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore store;
    return &store;
}

void SettingsStore::reset() {
    SettingsStore* s = getInstance();
    s->path_.clear();
    s->lock_.release();
    s->values_.clear();
    s->failing_ = false;
}

bool SettingsStore::open(const std::string& path, std::string* error) {
    std::string ignored;
    std::string* err = error != nullptr ? error : &ignored;
    path_.clear();
    failing_ = false;
    // Released only now, so reopening the same store keeps it locked throughout.
    FileLock previous = std::move(lock_);
    if (path.empty()) {
        *err = "no settings file given";
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno != ENOENT) {
        *err = "settings file " + path + ": " + std::strerror(errno);
        return false;
    }
    // The lock first: nothing of a store another process has open is read, moved or removed.
    std::string locked;
    if (!lock_.acquireFile(path + ".lock", &locked)) {
        *err = "settings file " + path + " cannot be opened: " + locked;
        return false;
    }
    // A store that fails to open holds nothing.
    struct Unlock {
        FileLock* lock;
        bool keep = false;
        ~Unlock() {
            if (!keep) {
                lock->release();
            }
        }
    } unlock{&lock_};
    // Leftovers of a write that was cut short; the files they were meant for are whole.
    removeTempLeftovers(path);
    removeTempLeftovers(bakPath(path));

    SettingsValues loaded;
    std::string reason;
    const Load main = loadFile(path, &loaded, &reason);
    if (main == Load::Unreadable) {
        *err = "settings file " + path + ": " + reason;
        return false;
    }
    // A copy that exists but cannot be read may hold the only good values: it is never replaced,
    // so the store does not start over it.
    Backup bak;
    bak.state = loadFile(bakPath(path), &bak.values, &bak.reason);
    if (bak.state == Load::Unreadable) {
        *err = "settings backup " + bakPath(path) + ": " + bak.reason;
        return false;
    }
    const bool intact = main == Load::Good;
    switch (main) {
        case Load::Good:
        case Load::Unreadable:
            break;
        case Load::Damaged:
            keepAside(path, reason);
            loaded = recoverFrom(path, bak);
            break;
        case Load::Missing:
            // A new store; or one whose rewrite after a recovery was cut short.
            if (bak.state != Load::Missing) {
                loaded = recoverFrom(path, bak);
            }
            break;
    }
    values_ = std::move(loaded);
    // An intact file is left as it is when it and its folder can be written. Otherwise writing at
    // once proves the path can be written, and leaves a good file after a recovery.
    if (intact && writable(path)) {
        path_ = path;
        unlock.keep = true;
        return true;
    }
    if (!persist(path, values_, &reason)) {
        *err = "settings file " + path + " cannot be written: " + reason;
        return false;
    }
    path_ = path;
    unlock.keep = true;
    return true;
}

std::optional<SettingsStore::Value> SettingsStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

int SettingsStore::getIntegerForKey(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    const Value& v = it->second;
    return v.type == Value::Type::Int ? v.intValue : (v.boolValue ? 1 : 0);
}

bool SettingsStore::getBoolForKey(std::string_view key, bool defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    const Value& v = it->second;
    return v.type == Value::Type::Bool ? v.boolValue : v.intValue != 0;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Value v;
    v.type = Value::Type::Int;
    v.intValue = value;
    values_[key] = v;
    observer()->onStore("int", key, value);
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    Value v;
    v.type = Value::Type::Bool;
    v.boolValue = value;
    values_[key] = v;
    observer()->onStore("bool", key, value ? 1 : 0);
}

bool SettingsStore::flush() {
    observer()->onStore("flush", "", 0);
    if (path_.empty()) {
        return true;  // in memory only: nothing to write to
    }
    std::string reason;
    if (!persist(path_, values_, &reason)) {
        // Once per run of failures: a game that keeps writing must not flood the log.
        if (!failing_) {
            logf(kTag, "cannot save %s: %s", baseName(path_).c_str(), reason.c_str());
        }
        failing_ = true;
        return false;
    }
    if (failing_) {
        logf(kTag, "saved %s again", baseName(path_).c_str());
        failing_ = false;
    }
    return true;
}

}  // namespace engine
