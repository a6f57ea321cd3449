// The settings store in use: values by key, defaults, the file it keeps, what it tells the
// observer, and paths it cannot use.
#include "engine/settings_store.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <climits>
#include <filesystem>

#include "test_support.h"

namespace {

using engine::SettingsStore;
using services_test::LogCapture;
using services_test::RecordingObserver;
using services_test::TempDir;

// Drives the one settings store of the process through its public calls and checks the outcome in
// memory, in the file on disk and in the events an observer records. Every test shares that single
// instance, so the fixture resets it around each of them and gives each its own folder. Tests of
// what lasts follow the order set, flush, reset, open, because without the reset the values could
// simply come from memory. The test with a second process forks a holder and keeps the two in step
// through pipes.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::reset(); }
    // Runs before the members are destroyed, so the store lets go of its file while dir_ still
    // exists.
    void TearDown() override { SettingsStore::reset(); }

    SettingsStore* store() { return SettingsStore::getInstance(); }
    // A failed ASSERT here leaves only this helper: the calling test carries on with a store that
    // is not open.
    void openStore() {
        std::string error;
        ASSERT_TRUE(store()->open(path_, &error)) << error;
    }
    void reopen() {
        SettingsStore::reset();
        openStore();
    }

    // Must stay declared before path_, whose initialiser calls it.
    TempDir dir_;
    std::string path_ = dir_.file("settings.txt");
};

// One entry of the round trip; a boolean keeps its value as 0 or 1.
struct OddKey {
    std::string key;
    bool isBool;
    int value;
};

TEST_F(SettingsStoreTest, OddKeysAndExtremeValuesRoundTrip) {
    // Keys that could break a file of lines split at spaces: separators, line ends, text that
    // looks like an entry or the checksum line, and text that already looks escaped. "%41" has to
    // return as those three characters, not as "A". The key with a NUL is given its length, 10,
    // since a plain literal would stop after "nul".
    const std::vector<OddKey> keys = {
        {"temp", false, 1},
        {"", false, 42},
        {" ", true, 1},
        {"two words", false, -7},
        {"a=b", true, 0},
        {"line\nbreak", false, INT_MAX},
        {"cr\rtab\t", false, INT_MIN},
        {"100%", true, 1},
        {"%41", false, 3},
        {"back\\slash", false, 0},
        {"crc32 00000000", false, 9},
        {"int x 1", true, 1},
        {std::string("nul\0inside", 10), false, 11},
        {"\x01\x7f\xff", false, 12},
        {"\xc3\xa9t\xc3\xa9", true, 1},
        {std::string(2000, 'k'), false, 13},
    };
    openStore();
    for (const OddKey& k : keys) {
        if (k.isBool) {
            store()->setBoolForKey(k.key, k.value != 0);
        } else {
            store()->setIntegerForKey(k.key, k.value);
        }
    }
    ASSERT_TRUE(store()->flush());
    reopen();
    // Catches two keys that end up as one, or an extra entry made from a key with a line break.
    ASSERT_EQ(store()->values().size(), keys.size());
    for (const OddKey& k : keys) {
        // Looks the key up with find because a getter hides a lost key behind its default:
        // "back\slash" holds 0 and would seem right even when missing.
        const auto v = store()->find(k.key);
        ASSERT_TRUE(v.has_value()) << "key of " << k.key.size() << " bytes";
        if (k.isBool) {
            EXPECT_EQ(v->type, SettingsStore::Value::Type::Bool);
            EXPECT_EQ(store()->getBoolForKey(k.key), k.value != 0);
        } else {
            EXPECT_EQ(v->type, SettingsStore::Value::Type::Int);
            EXPECT_EQ(store()->getIntegerForKey(k.key), k.value);
        }
    }
}

TEST_F(SettingsStoreTest, FileIsPlainTextWithOneLinePerKey) {
    openStore();
    store()->setIntegerForKey("temp", 1);
    store()->setBoolForKey("makeuplens", true);
    store()->setIntegerForKey("two words", 5);
    ASSERT_TRUE(store()->flush());
    const std::string text = services_test::readFile(path_);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // header comes first.
    EXPECT_EQ(text.rfind("vellumire-settings 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nint temp 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbool makeuplens true\n"), std::string::npos) << text;
    // The space inside the key is written as %20, which leaves the line with three fields: type,
    // key and value.
    EXPECT_NE(text.find("\nint two%20words 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncrc32 "), std::string::npos) << text;
}

TEST_F(SettingsStoreTest, MissingFileGivesDefaultsAndIsCreated) {
    ASSERT_FALSE(services_test::exists(path_));
    openStore();
    // Opening alone creates the file; nothing has been set or flushed yet.
    EXPECT_TRUE(services_test::exists(path_));
    EXPECT_TRUE(store()->values().empty());
    EXPECT_EQ(store()->getIntegerForKey("temp"), 0);
    EXPECT_EQ(store()->getIntegerForKey("temp", 5), 5);
    EXPECT_FALSE(store()->getBoolForKey("dress"));
    EXPECT_TRUE(store()->getBoolForKey("dress", true));
    // Asking for a key with a default does not store it: "dress" is still absent after both reads.
    EXPECT_FALSE(store()->find("dress").has_value());
    EXPECT_EQ(store()->path(), path_);
}

// Runs without opening a file, so the conversion is checked on values in memory.
TEST_F(SettingsStoreTest, ReadsOfTheOtherTypeConvert) {
    store()->setIntegerForKey("n", 2);
    store()->setBoolForKey("b", true);
    EXPECT_TRUE(store()->getBoolForKey("n"));
    EXPECT_EQ(store()->getIntegerForKey("b"), 1);
    store()->setIntegerForKey("n", 0);
    // The stored 0 wins over the default of true; a default counts only when the key is absent.
    EXPECT_FALSE(store()->getBoolForKey("n", true));
}

TEST_F(SettingsStoreTest, WritesOverwriteAndChangeType) {
    openStore();
    store()->setIntegerForKey("k", 1);
    store()->setIntegerForKey("k", 2);
    // The last write replaces the type along with the value, so three sets leave one entry.
    store()->setBoolForKey("k", true);
    ASSERT_TRUE(store()->flush());
    reopen();
    ASSERT_EQ(store()->values().size(), 1u);
    EXPECT_EQ(store()->find("k")->type, SettingsStore::Value::Type::Bool);
    EXPECT_TRUE(store()->getBoolForKey("k"));
}

TEST_F(SettingsStoreTest, ObserverHearsEverySetAndFlushInOrder) {
    openStore();
    // Created after the open, so the list starts with the first set below.
    RecordingObserver seen;
    store()->setIntegerForKey("temp2", 1);
    EXPECT_TRUE(store()->flush());
    store()->setBoolForKey("makeuplens", false);
    store()->setBoolForKey("tail", true);
    EXPECT_TRUE(store()->flush());
    store()->setIntegerForKey("chack_lock_level", 2);
    // Booleans are reported as 0 or 1. The last set is never flushed and still appears, so a set
    // is reported when it is made, not when it reaches the file.
    const std::vector<std::string> expected = {
        "store int temp2 1", "store flush  0", "store bool makeuplens 0",
        "store bool tail 1", "store flush  0", "store int chack_lock_level 2",
    };
    EXPECT_EQ(seen.events(), expected);
}

TEST_F(SettingsStoreTest, OpeningAnIntactFileWritesNothing) {
    openStore();
    store()->setIntegerForKey("temp", 1);
    ASSERT_TRUE(store()->flush());
    store()->setBoolForKey("dress", true);
    ASSERT_TRUE(store()->flush());
    // Comparing bytes would miss a rewrite with the same content; a file replaced by a new one
    // shows in its inode number. A failed stat gives 0.
    const auto inode = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t file = inode(path_);
    const ino_t backup = inode(path_ + ".bak");
    ASSERT_NE(file, ino_t{0});
    const std::string bytes = services_test::readFile(path_);
    reopen();
    EXPECT_EQ(inode(path_), file) << "the file was written again";
    EXPECT_EQ(inode(path_ + ".bak"), backup) << "the backup was written again";
    EXPECT_EQ(services_test::readFile(path_), bytes);
    EXPECT_EQ(store()->getIntegerForKey("temp"), 1);
    EXPECT_TRUE(store()->getBoolForKey("dress"));
    // Still a working store: the next flush writes.
    store()->setIntegerForKey("temp", 2);
    ASSERT_TRUE(store()->flush());
    EXPECT_NE(inode(path_), file);
}

TEST_F(SettingsStoreTest, UnwritablePathsFailAtOpenAndTheStoreStaysInMemory) {
    services_test::writeFile(dir_.file("plain-file"), "x");
    std::filesystem::create_directories(dir_.file("a-folder"));
    const std::vector<std::string> paths = {
        dir_.file("plain-file") + "/settings.txt",  // the parent is a regular file
        dir_.file("no-such-folder") + "/settings.txt",
        dir_.file("a-folder"),  // the store file itself is a folder
    };
    for (const std::string& bad : paths) {
        SCOPED_TRACE(bad);
        SettingsStore::reset();
        std::string error;
        EXPECT_FALSE(store()->open(bad, &error));
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        // An empty path tells that no file is attached after the failed open.
        EXPECT_TRUE(store()->path().empty());
        store()->setIntegerForKey("temp", 3);
        EXPECT_EQ(store()->getIntegerForKey("temp"), 3);
    }
    std::string error;
    EXPECT_FALSE(store()->open("", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SettingsStoreTest, ResetForgetsValuesAndClosesTheFile) {
    openStore();
    store()->setIntegerForKey("temp", 1);
    // Kept to compare addresses: reset has to empty the object in place, or pointers held
    // elsewhere would dangle.
    SettingsStore* before = store();
    SettingsStore::reset();
    EXPECT_EQ(store(), before);  // the game keeps pointers to the one store
    EXPECT_TRUE(store()->values().empty());
    EXPECT_TRUE(store()->path().empty());
}

// Another process with the store open: opening it here is refused at once, saying so, and
// nothing of the other's files is touched, its live temporary file least of all. Once the other
// process is gone (however it ended) the store opens, and only then are leftovers cleared.
TEST_F(SettingsStoreTest, AStoreAnotherProcessHasOpenIsRefusedAndItsFilesLeftAlone) {
    // Neither ending runs destructors, as the normal one uses _exit, so the store must open again
    // although the holder closed nothing.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "holder killed" : "holder ends");
        // Before the fork, so that the child of the second round does not inherit the store opened
        // at the end of the first.
        SettingsStore::reset();
        int ready[2];
        int done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            std::string error;
            const bool opened = SettingsStore::getInstance()->open(path_, &error);
            SettingsStore::getInstance()->setIntegerForKey("holder", 7);
            const bool flushed = SettingsStore::getInstance()->flush();
            // The child reports its result as one byte and leaves the assertions to the parent.
            const char ok = opened && flushed ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            // Blocks with the store still open until the parent writes to the pipe or kills the
            // process.
            char wait = 0;
            (void)!::read(done[0], &wait, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        char ok = 0;
        // Waits until the holder has opened and flushed, so the attempt below cannot get in first.
        // If the holder dies early the read returns 0 instead of hanging, because the parent has
        // closed its own write end.
        ASSERT_EQ(::read(ready[0], &ok, 1), 1);
        ASSERT_EQ(ok, 'y');
        // What a write of the holder in progress leaves beside the file.
        const std::string live = path_ + ".tmp.live";
        services_test::writeFile(live, "being written");

        std::string error;
        EXPECT_FALSE(store()->open(path_, &error));
        EXPECT_NE(error.find("in use by another process"), std::string::npos) << error;
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::exists(live));
        EXPECT_TRUE(store()->path().empty());

        if (killed) {
            ::kill(holder, SIGKILL);
        } else {
            (void)!::write(done[1], "x", 1);
        }
        int status = 0;
        // The holder must be fully gone before the next open; a signal only starts its end, and
        // the open could still be refused.
        ASSERT_EQ(::waitpid(holder, &status, 0), holder);
        ::close(ready[0]);
        ::close(done[1]);
        openStore();
        // Only the child ever set this value, so the 7 has to come from the file.
        EXPECT_EQ(store()->getIntegerForKey("holder"), 7);
        EXPECT_FALSE(std::filesystem::exists(live));
        // Otherwise the second round would find the 7 of the first and pass whatever its own
        // holder wrote.
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + ".bak");
    }
}

// Reopening the store it holds keeps the lock throughout; the lock file goes with the store.
TEST_F(SettingsStoreTest, TheLockIsHeldAcrossAReopenAndGoesWithTheStore) {
    openStore();
    EXPECT_TRUE(std::filesystem::exists(path_ + ".lock"));
    // No reset in between: a store that counted its own lock as another's would be refused here.
    openStore();
    EXPECT_TRUE(std::filesystem::exists(path_ + ".lock"));
    SettingsStore::reset();
    EXPECT_FALSE(std::filesystem::exists(path_ + ".lock"));
}

}  // namespace
