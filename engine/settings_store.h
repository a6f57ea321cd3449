#pragma once
// The persistent key-value settings store: integer and boolean values by key.
//
// Reads come from memory (cheap enough for every frame). flush() persists every value: it writes
// a temporary file beside the store file, syncs it, renames it over the old one and syncs the
// folder, so a kill at any instant leaves the old or the new content. Before replacing the file
// it keeps the previous good copy beside it ("<file>.bak"). At open, a damaged file (bad content,
// or larger than any settings file) is moved aside ("<file>.damaged", or "<file>.damaged.N" when
// earlier copies are kept there), logged, and the store loads the last good copy; only when there
// is none does it start from defaults (a damaged copy is kept aside too, "<file>.bak.damaged"). A
// missing file with a good copy beside it (a recovery cut short) loads the copy. An open store
// holds an exclusive lock ("<file>.lock" beside it, engine/file_lock.h) until reset(): a second
// process opening the same file is refused at once, saying so, and touches nothing. Temporary
// files left by a kill are removed at open, by the lock's holder only, so a live one of another
// process is never taken. The store file and its copy must be regular files: a link,
// a folder, a FIFO or a file that cannot be read at either path makes open() fail with the
// reason, and nothing there is touched. Files are created readable and writable by the owner
// only. The file is small human-readable text (engine/settings_file.h); open() writes it at
// once, so a path that cannot be written fails there. A failed flush is logged once, however
// often it fails again, until one succeeds. Without an open file, flush() has nothing to write
// and succeeds.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/file_lock.h"

namespace engine {

class SettingsStore {
public:
    // The store of the process. Until open() succeeds it holds values in memory only.
    static SettingsStore* getInstance();
    static void reset();  // closes the file and forgets every value (tests, player)

    // Opens (or creates) the store file. Returns false with a message in `error` when the path
    // cannot be read or written; the store then stays in memory only.
    [[nodiscard]] bool open(const std::string& path, std::string* error);
    const std::string& path() const { return path_; }

    // Reading a key allocates nothing.
    int getIntegerForKey(std::string_view key, int defaultValue = 0) const;
    bool getBoolForKey(std::string_view key, bool defaultValue = false) const;
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    // Persists every value. Returns false (and logs) when the write failed; the old file then
    // stays as it was.
    [[nodiscard]] bool flush();

    struct Value {
        enum class Type { Int, Bool } type = Type::Int;
        int intValue = 0;
        bool boolValue = false;
    };
    using Values = std::map<std::string, Value, std::less<>>;
    const Values& values() const { return values_; }
    std::optional<Value> find(std::string_view key) const;

private:
    std::string path_;
    FileLock lock_;
    Values values_;
    bool failing_ = false;  // the last flush failed (and was logged)
};

}  // namespace engine
