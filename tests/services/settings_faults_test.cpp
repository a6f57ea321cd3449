// The settings store against hostile files at its paths and a failing disk under it: nothing
// that could still hold a child's unlocks is ever replaced, every problem is one clear log line
// or error, and a later flush that can succeed writes everything.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "engine/crc32.h"
#include "engine/settings_file.h"
#include "engine/settings_store.h"
#include "faulty_file_layer.h"
#include "settings_snapshot.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using services_test::FaultyFileLayer;
using services_test::kNew;
using services_test::kOld;
using services_test::LogCapture;
using services_test::readFile;
using services_test::Snapshot;
using services_test::TempDir;
using services_test::writeFile;

SettingsStore* store() {
    return SettingsStore::getInstance();
}

void write(const Snapshot& s) {
    services_test::setSnapshot(s);
}

Snapshot loaded() {
    return services_test::storedSnapshot();
}

// A settings text with a correct checksum line, whatever its body holds.
std::string withChecksum(const std::string& body) {
    char line[32];
    std::snprintf(line, sizeof line, "crc32 %08x\n", engine::crc32(body));
    return body + line;
}

// Every entry of a folder (recursively) with what it is: the bytes of a regular file, the
// target of a link, or its type. FIFOs are never opened.
std::map<std::string, std::string> folderState(const fs::path& dir) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        const fs::file_status st = entry.symlink_status();
        if (fs::is_symlink(st)) {
            state[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(st)) {
            state[name] = readFile(entry.path());
        } else {
            state[name] = "type " + std::to_string(static_cast<int>(st.type()));
        }
    }
    return state;
}

int linesWith(const LogCapture& log, const std::string& part) {
    int n = 0;
    for (const auto& line : log.lines()) {
        n += line.text.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

class SettingsHostileTest : public ::testing::Test {
public:
    void SetUp() override {
        // Two generations written through the store: the main file holds the new one, the
        // backup the old one.
        openStore();
        write(kOld);
        ASSERT_TRUE(store()->flush());
        write(kNew);
        ASSERT_TRUE(store()->flush());
        SettingsStore::reset();
        newText_ = readFile(path_);
        oldText_ = readFile(bak_);
    }
    void TearDown() override { SettingsStore::reset(); }

    bool openStore(std::string* error = nullptr) {
        SettingsStore::reset();
        std::string ignored;
        return store()->open(path_, error != nullptr ? error : &ignored);
    }

    TempDir dir_;
    std::string path_ = dir_.file("settings.txt");
    std::string bak_ = path_ + ".bak";
    std::string newText_, oldText_;
};

// What the store must do with a hostile folder.
enum class Outcome {
    Main,      // loads the main file
    Backup,    // the main file is damaged: kept aside, the last good copy loaded
    Defaults,  // the main file and its copy are damaged: both kept aside, defaults loaded
    Refused,   // open() fails with the reason and nothing in the folder changes
};

struct HostileCase {
    const char* name;
    Outcome outcome;
    // Lays out the folder (the fixture's two good generations are there); may install faults.
    std::function<void(SettingsHostileTest&, FaultyFileLayer&)> layout;
};

TEST_F(SettingsHostileTest, HostileFilesAreRefusedOrRecoveredNeverReplaced) {
    const std::string header = "vellumire-settings 1\n";
    const auto main = [](std::string bytes) {
        return [bytes](SettingsHostileTest& t, FaultyFileLayer&) { writeFile(t.path_, bytes); };
    };
    const auto flipped = [&] {
        std::string bad = newText_;
        bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x04);
        return bad;
    }();
    std::string garbage(256, '\0');
    std::mt19937 rng(7);
    for (char& c : garbage) {
        c = static_cast<char>(rng());
    }
    const HostileCase cases[] = {
        {"empty", Outcome::Backup, main("")},
        {"truncated mid-line", Outcome::Backup,
         main(newText_.substr(0, newText_.find('\n', header.size()) - 2))},
        {"binary garbage", Outcome::Backup, main(garbage)},
        {"flipped bits", Outcome::Backup, main(flipped)},
        {"unknown type", Outcome::Backup, main(withChecksum(header + "float gen 1.5\n"))},
        {"duplicated key", Outcome::Backup, main(withChecksum(header + "int gen 1\nint gen 2\n"))},
        {"key with spaces", Outcome::Backup, main(withChecksum(header + "int my key 1\n"))},
        {"key with control bytes", Outcome::Backup,
         main(withChecksum(header + "int a\x01\x1b[2Jb 1\n"))},
        {"very long line", Outcome::Backup, main(header + std::string(300000, 'x') + "\n")},
        {"50 MB file", Outcome::Backup,
         [&](SettingsHostileTest& t, FaultyFileLayer&) {
             std::string big = header;
             while (big.size() < 50u << 20) {
                 big += "int gen 1\n";
             }
             writeFile(t.path_, big);
         }},
        {"damaged, no copy", Outcome::Defaults,
         [&](SettingsHostileTest& t, FaultyFileLayer&) {
             writeFile(t.path_, garbage);
             fs::remove(t.bak_);
         }},
        {"damaged, damaged copy", Outcome::Defaults,
         [&](SettingsHostileTest& t, FaultyFileLayer&) {
             writeFile(t.path_, garbage);
             writeFile(t.bak_, oldText_.substr(0, oldText_.size() - 3));
         }},
        {"earlier damaged copies kept", Outcome::Backup,
         [&](SettingsHostileTest& t, FaultyFileLayer&) {
             writeFile(t.path_ + ".damaged", "first");
             writeFile(t.path_ + ".damaged.1", "second");
             writeFile(t.path_, "third");
         }},
        {"stale folder at the temporary name", Outcome::Main,
         [](SettingsHostileTest& t, FaultyFileLayer&) {
             fs::create_directories(t.path_ + ".tmp/inside");
             fs::create_directories(t.bak_ + ".tmp");
         }},
        {"folder at the file", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer&) {
             fs::remove(t.path_);
             fs::create_directories(t.path_);
         }},
        {"no read permission", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer& layer) { layer.failOpenOf(t.path_, EACCES); }},
        {"damaged, copy without read permission", Outcome::Refused,
         [&](SettingsHostileTest& t, FaultyFileLayer& layer) {
             writeFile(t.path_, garbage);
             layer.failOpenOf(t.bak_, EACCES);
         }},
        {"missing, copy without read permission", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer& layer) {
             fs::remove(t.path_);
             layer.failOpenOf(t.bak_, EACCES);
         }},
        {"good, copy without read permission", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer& layer) { layer.failOpenOf(t.bak_, EACCES); }},
        {"FIFO at the file", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer&) {
             fs::remove(t.path_);
             ASSERT_EQ(::mkfifo(t.path_.c_str(), 0600), 0);
         }},
        {"FIFO at the copy", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer&) {
             fs::remove(t.bak_);
             ASSERT_EQ(::mkfifo(t.bak_.c_str(), 0600), 0);
         }},
        {"symlink to elsewhere", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer&) {
             fs::create_directories(t.dir_.file("elsewhere"));
             fs::rename(t.path_, t.dir_.file("elsewhere/target.txt"));
             fs::create_symlink("elsewhere/target.txt", t.path_);
         }},
        {"symlink at the copy", Outcome::Refused,
         [](SettingsHostileTest& t, FaultyFileLayer&) {
             fs::rename(t.bak_, t.dir_.file("old.txt"));
             fs::create_symlink("old.txt", t.bak_);
         }},
        {"damaged, read-only folder", Outcome::Refused,
         [&](SettingsHostileTest& t, FaultyFileLayer& layer) {
             writeFile(t.path_, garbage);
             layer.readOnly();
         }},
    };
    const std::string pristineNew = newText_;
    const std::string pristineOld = oldText_;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore::reset();
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        writeFile(path_, pristineNew);
        writeFile(bak_, pristineOld);
        std::map<std::string, std::string> before;
        std::string error;
        bool opened = false;
        LogCapture log;
        {
            FaultyFileLayer layer;
            c.layout(*this, layer);
            before = folderState(dir_.path());
            opened = openStore(&error);
        }
        const std::map<std::string, std::string> after = folderState(dir_.path());
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(opened);
            EXPECT_NE(error.find(path_), std::string::npos) << error;
            EXPECT_EQ(before, after);
            EXPECT_TRUE(store()->path().empty());
            continue;
        }
        ASSERT_TRUE(opened) << error;
        const Snapshot expected = c.outcome == Outcome::Main     ? kNew
                                  : c.outcome == Outcome::Backup ? kOld
                                                                 : Snapshot{};
        EXPECT_EQ(loaded(), expected);
        // Whatever was at the file (and at its copy) is kept aside, bytes unchanged, next to
        // every damaged copy kept before.
        int damages = 0;
        for (const auto& [name, bytes] : before) {
            const bool damagedMain = name == "settings.txt" && c.outcome != Outcome::Main;
            const bool damagedBak = name == "settings.txt.bak" && c.outcome == Outcome::Defaults;
            if (!damagedMain && !damagedBak) {
                if (name.find("settings.txt") != 0 || name.find(".damaged") != std::string::npos ||
                    name.find(".tmp") != std::string::npos) {
                    EXPECT_EQ(after.at(name), bytes) << name;
                }
                continue;
            }
            bool keptAside = false;
            for (const auto& [afterName, afterBytes] : after) {
                keptAside = keptAside || (afterName.find(name + ".damaged") == 0 &&
                                          afterBytes == bytes && before.count(afterName) == 0);
            }
            EXPECT_TRUE(keptAside) << name << " was not kept aside";
            ++damages;
        }
        EXPECT_EQ(damages == 0, c.outcome == Outcome::Main);
        EXPECT_EQ(linesWith(log, " is damaged ("), damages);
        EXPECT_EQ(log.countTag("settings"), static_cast<int>(log.lines().size()));
        // The next flush saves a file that is good on its own and owner-only.
        store()->setIntegerForKey("after", 5);
        EXPECT_TRUE(store()->flush());
        struct stat st {};
        ASSERT_EQ(::stat(path_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        fs::remove(bak_);
        ASSERT_TRUE(openStore(&error)) << error;
        Snapshot withAfter = expected;
        withAfter["after"] = 5;
        EXPECT_EQ(loaded(), withAfter);
    }
}

class SettingsFaultTest : public ::testing::Test {
protected:
    void TearDown() override { SettingsStore::reset(); }

    // A fresh folder whose store holds the old generation, flushed.
    void freshStore() {
        SettingsStore::reset();
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        std::string error;
        ASSERT_TRUE(store()->open(path_, &error)) << error;
        write(kOld);
        ASSERT_TRUE(store()->flush());
    }
    // What a fresh process would load from the folder now, without touching it.
    Snapshot onDisk() const {
        Snapshot s;
        engine::SettingsValues values;
        std::string reason;
        EXPECT_TRUE(engine::decodeSettings(readFile(path_), &values, &reason)) << reason;
        for (const auto& [key, v] : values) {
            s[key] =
                v.type == SettingsStore::Value::Type::Bool ? (v.boolValue ? 1 : 0) : v.intValue;
        }
        return s;
    }
    bool leftovers() const {
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            if (entry.path().filename().string().find(".tmp") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // One flush of the new generation under the faults set on `layer`, and what must hold
    // after it whichever call failed.
    void flushUnderFaults(FaultyFileLayer& layer, bool failsAgain) {
        LogCapture log;
        write(kNew);
        const bool ok = store()->flush();
        EXPECT_EQ(loaded(), kNew);  // the game's values stay what it wrote
        const Snapshot disk = onDisk();
        EXPECT_TRUE(disk == kOld || disk == kNew) << "the file holds neither generation";
        EXPECT_FALSE(leftovers());
        EXPECT_EQ(linesWith(log, "cannot save settings.txt"), ok ? 0 : 1);
        if (!ok) {
            // Failing again and again is not logged again.
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(store()->flush(), !failsAgain);
            }
            EXPECT_EQ(linesWith(log, "cannot save settings.txt"), 1);
        }
        layer.heal();
        EXPECT_TRUE(store()->flush());
        EXPECT_EQ(onDisk(), kNew);
        EXPECT_FALSE(leftovers());
    }

    TempDir dir_;
    std::string path_ = dir_.file("settings.txt");
};

TEST_F(SettingsFaultTest, EveryFailingCallOfAFlushKeepsAWholeFileAndTheValues) {
    // How many calls of each kind one flush makes.
    freshStore();
    std::map<FaultyFileLayer::Op, int> perFlush;
    {
        FaultyFileLayer counter;
        write(kNew);
        ASSERT_TRUE(store()->flush());
        for (const FaultyFileLayer::Op op : FaultyFileLayer::kOps) {
            perFlush[op] = counter.calls(op);
            EXPECT_GT(perFlush[op], 0) << FaultyFileLayer::name(op);
        }
    }
    int tried = 0;
    for (const FaultyFileLayer::Op op : FaultyFileLayer::kOps) {
        for (int n = 1; n <= perFlush[op]; ++n) {
            for (const bool forever : {false, true}) {
                SCOPED_TRACE(std::string(FaultyFileLayer::name(op)) + " number " +
                             std::to_string(n) + (forever ? " and later fail" : " fails once"));
                freshStore();
                FaultyFileLayer layer;
                layer.failNth(op, n, forever, op == FaultyFileLayer::Op::Write ? ENOSPC : EIO);
                flushUnderFaults(layer, forever);
                ++tried;
            }
        }
    }
    EXPECT_GE(tried, 16);
}

TEST_F(SettingsFaultTest, FullDiskAtEveryByteKeepsAWholeFile) {
    freshStore();
    write(kNew);
    ASSERT_TRUE(store()->flush());
    // Room for nothing, then for every size up to both files of a flush.
    const size_t flushBytes = 2 * readFile(path_).size();
    for (size_t room = 0; room <= flushBytes; ++room) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        freshStore();
        FaultyFileLayer layer;
        layer.diskFullAfter(room);
        flushUnderFaults(layer, true);
    }
}

}  // namespace
