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

std::string tmpPath(const std::string& path) {
    return path + ".tmp";
}
std::string bakPath(const std::string& path) {
    return path + ".bak";
}
std::string damagedPath(const std::string& path) {
    return path + ".damaged";
}

enum class Load { Good, Missing, Damaged, Unreadable };

Load loadFile(const std::string& path, SettingsValues* values, std::string* reason) {
    std::string text;
    switch (readWholeFile(path, &text, reason)) {
        case ReadResult::Missing:
            return Load::Missing;
        case ReadResult::Failed:
            return Load::Unreadable;
        case ReadResult::Ok:
            break;
    }
    return decodeSettings(text, values, reason) ? Load::Good : Load::Damaged;
}

// Moves a damaged file out of the way, keeping its bytes for a later look.
void keepAside(const std::string& path, const std::string& reason) {
    std::string why;
    if (renameFile(path, damagedPath(path), &why)) {
        logf(kTag, "%s is damaged (%s); kept aside as %s", baseName(path).c_str(), reason.c_str(),
             baseName(damagedPath(path)).c_str());
    } else {
        logf(kTag, "%s is damaged (%s) and cannot be kept aside: %s", baseName(path).c_str(),
             reason.c_str(), why.c_str());
    }
}

// The last good copy, when the main file is damaged or gone. A damaged copy is kept aside too.
SettingsValues loadBackup(const std::string& path) {
    const std::string bak = bakPath(path);
    SettingsValues values;
    std::string reason;
    switch (loadFile(bak, &values, &reason)) {
        case Load::Good:
            logf(kTag, "loaded the last good copy %s", baseName(bak).c_str());
            return values;
        case Load::Damaged:
            keepAside(bak, reason);
            break;
        case Load::Unreadable:
            logf(kTag, "cannot read %s: %s", baseName(bak).c_str(), reason.c_str());
            break;
        case Load::Missing:
            break;
    }
    logf(kTag, "no good copy of %s; starting from defaults", baseName(path).c_str());
    return {};
}

// Copies the current file to "<file>.bak" when it is good, through a temporary file of its own,
// so the backup is always a whole good copy. Best effort: the new content is saved either way.
void keepBackup(const std::string& path) {
    std::string text;
    std::string reason;
    if (readWholeFile(path, &text, &reason) != ReadResult::Ok) {
        return;
    }
    SettingsValues check;
    if (!decodeSettings(text, &check, &reason)) {
        return;  // never let a bad file replace the last good copy
    }
    const std::string bak = bakPath(path);
    const std::string bakTmp = tmpPath(bak);
    if (!writeAndSync(bakTmp, text, &reason) || !renameFile(bakTmp, bak, &reason)) {
        ::unlink(bakTmp.c_str());
        logf(kTag, "cannot keep a copy of %s: %s", baseName(path).c_str(), reason.c_str());
    }
}

// Writes the values to `path`: a temporary file, synced; then the backup of the old file; then
// the rename over it and the sync of the folder. A kill at any instant leaves the old or the new
// file whole.
bool persist(const std::string& path, const SettingsValues& values, std::string* reason) {
    const std::string tmp = tmpPath(path);
    if (!writeAndSync(tmp, encodeSettings(values), reason)) {
        ::unlink(tmp.c_str());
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
    s->values_.clear();
}

bool SettingsStore::open(const std::string& path, std::string* error) {
    std::string ignored;
    std::string* err = error != nullptr ? error : &ignored;
    path_.clear();
    if (path.empty()) {
        *err = "no settings file given";
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno != ENOENT) {
        *err = "settings file " + path + ": " + std::strerror(errno);
        return false;
    }
    // Leftovers of a write that was cut short; the files they were meant for are whole.
    ::unlink(tmpPath(path).c_str());
    ::unlink(tmpPath(bakPath(path)).c_str());

    SettingsValues loaded;
    std::string reason;
    bool intact = false;
    switch (loadFile(path, &loaded, &reason)) {
        case Load::Good:
            intact = true;
            break;
        case Load::Unreadable:
            *err = "settings file " + path + ": " + reason;
            return false;
        case Load::Damaged:
            keepAside(path, reason);
            loaded = loadBackup(path);
            break;
        case Load::Missing:
            // A new store; or one whose rewrite after a recovery was cut short.
            if (::access(bakPath(path).c_str(), F_OK) == 0) {
                loaded = loadBackup(path);
            }
            break;
    }
    values_ = std::move(loaded);
    // An intact file is left as it is when it and its folder can be written. Otherwise writing at
    // once proves the path can be written, and leaves a good file after a recovery.
    if (intact && writable(path)) {
        path_ = path;
        return true;
    }
    if (!persist(path, values_, &reason)) {
        *err = "settings file " + path + " cannot be written: " + reason;
        return false;
    }
    path_ = path;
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
        logf(kTag, "cannot save %s: %s", baseName(path_).c_str(), reason.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
