// The settings file after a kill or damage: whatever instant a write is cut at, and whatever
// happens to the bytes of the file, the store opens with the old or the new content, never a
// mix; damaged files are kept aside and logged.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "engine/settings_store.h"
#include "settings_snapshot.h"
#include "test_support.h"

namespace {

using engine::SettingsStore;
using services_test::exists;
using services_test::kNew;
using services_test::kOld;
using services_test::LogCapture;
using services_test::readFile;
using services_test::Snapshot;
using services_test::TempDir;
using services_test::writeFile;

class SettingsRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::reset();
        // Two generations written through the store: the main file holds the new one, the
        // backup the old one.
        open();
        write(kOld);
        write(kNew);
        newText_ = readFile(path_);
        oldText_ = readFile(path_ + ".bak");
        SettingsStore::reset();
        ASSERT_FALSE(newText_.empty());
        ASSERT_FALSE(oldText_.empty());
        ASSERT_NE(newText_, oldText_);
    }
    void TearDown() override { SettingsStore::reset(); }

    static SettingsStore* store() { return SettingsStore::getInstance(); }

    void open() {
        SettingsStore::reset();
        std::string error;
        ASSERT_TRUE(store()->open(path_, &error)) << error;
    }

    static void write(const Snapshot& s) {
        services_test::setSnapshot(s);
        ASSERT_TRUE(store()->flush());
    }

    static Snapshot loaded() { return services_test::storedSnapshot(); }

    // Lays out the folder as a cut-short write or a damage would leave it.
    void layout(const std::string& main, const std::string* bak) {
        std::filesystem::remove_all(dir_.path());
        std::filesystem::create_directories(dir_.path());
        writeFile(path_, main);
        if (bak != nullptr) {
            writeFile(path_ + ".bak", *bak);
        }
    }

    LogCapture log_;  // recoveries log; keep them out of the test output
    TempDir dir_;
    std::string path_ = dir_.file("settings.txt");
    std::string newText_, oldText_;
};

TEST_F(SettingsRecoveryTest, LeftoverTemporaryFilesOfACutWriteAreIgnored) {
    for (size_t cut = 0; cut <= newText_.size(); ++cut) {
        SCOPED_TRACE("temporary file cut at " + std::to_string(cut));
        layout(oldText_, nullptr);
        writeFile(path_ + ".tmp", newText_.substr(0, cut));
        writeFile(path_ + ".bak.tmp", oldText_.substr(0, cut / 2));
        open();
        EXPECT_EQ(loaded(), kOld);
        EXPECT_FALSE(exists(path_ + ".tmp"));
        EXPECT_FALSE(exists(path_ + ".bak.tmp"));
        EXPECT_FALSE(exists(path_ + ".damaged"));
    }
}

TEST_F(SettingsRecoveryTest, TruncatedMainFileAtEveryLengthLoadsTheLastGoodCopy) {
    for (size_t length = 0; length <= newText_.size(); ++length) {
        SCOPED_TRACE("main file cut at " + std::to_string(length));
        const std::string cut = newText_.substr(0, length);
        layout(cut, &oldText_);
        open();
        if (length == newText_.size()) {
            EXPECT_EQ(loaded(), kNew);
            EXPECT_FALSE(exists(path_ + ".damaged"));
        } else {
            EXPECT_EQ(loaded(), kOld);
            EXPECT_EQ(readFile(path_ + ".damaged"), cut);
        }
    }
}

TEST_F(SettingsRecoveryTest, ChangedByteAnywhereIsDetected) {
    for (const unsigned char mask : {0x01, 0x10, 0x80}) {
        for (size_t i = 0; i < newText_.size(); ++i) {
            SCOPED_TRACE("byte " + std::to_string(i) + " ^ " + std::to_string(mask));
            std::string bad = newText_;
            bad[i] = static_cast<char>(static_cast<unsigned char>(bad[i]) ^ mask);
            layout(bad, &oldText_);
            open();
            EXPECT_EQ(loaded(), kOld);
            EXPECT_EQ(readFile(path_ + ".damaged"), bad);
        }
    }
}

TEST_F(SettingsRecoveryTest, DamagedFileIsKeptAsideLoggedAndReplacedByTheBackup) {
    const std::string garbage = "\x00\x13garbage\nint gen 99\n";
    layout(garbage, &oldText_);
    const size_t before = log_.lines().size();
    open();
    EXPECT_EQ(loaded(), kOld);
    EXPECT_EQ(readFile(path_ + ".damaged"), garbage);
    // The damage, and what was loaded instead.
    EXPECT_EQ(log_.lines().size() - before, 2u);
    EXPECT_EQ(log_.countTag("settings"), static_cast<int>(log_.lines().size()));
    // The main file is good again on its own: without the backup it still opens as the old one.
    std::filesystem::remove(path_ + ".bak");
    open();
    EXPECT_EQ(loaded(), kOld);
}

TEST_F(SettingsRecoveryTest, DamagedMainAndBackupStartFromDefaultsKeepingBoth) {
    const std::string badMain = newText_.substr(0, newText_.size() / 2);
    const std::string badBak = "vellumire-settings 1\nint gen 1\ncrc32 00000000\n";
    layout(badMain, &badBak);
    const size_t before = log_.lines().size();
    open();
    EXPECT_TRUE(loaded().empty());
    EXPECT_EQ(readFile(path_ + ".damaged"), badMain);
    EXPECT_EQ(readFile(path_ + ".bak.damaged"), badBak);
    EXPECT_EQ(log_.lines().size() - before, 3u);  // both damages, and the fresh start
    open();
    EXPECT_TRUE(loaded().empty());
}

TEST_F(SettingsRecoveryTest, MainFileGoneWithAGoodBackupLoadsTheBackup) {
    // A kill between keeping the damaged file aside and writing the recovered one leaves this.
    layout(oldText_, nullptr);
    std::filesystem::rename(path_, path_ + ".bak");
    open();
    EXPECT_EQ(loaded(), kOld);
}

TEST_F(SettingsRecoveryTest, EveryFlushKeepsThePreviousGoodCopy) {
    layout(newText_, &oldText_);
    open();
    write({{"gen", 3}});
    EXPECT_EQ(readFile(path_ + ".bak"), newText_);
    // A damaged main file never becomes the backup.
    writeFile(path_, "damaged");
    write({{"gen", 4}});
    EXPECT_EQ(readFile(path_ + ".bak"), newText_);
}

// Real kills: a child process flushes new generations as fast as it can and is killed at
// random instants; every time, the file opens whole with one consistent generation.
TEST_F(SettingsRecoveryTest, KilledWriterLeavesOneWholeGeneration) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int lastSeen = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SettingsStore::reset();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            std::string error;
            if (!store()->open(path_, &error)) {
                ::_exit(3);
            }
            for (int gen = store()->getIntegerForKey("gen") + 1;; ++gen) {
                store()->setIntegerForKey("gen", gen);
                store()->setIntegerForKey("neg", -gen);
                store()->setBoolForKey("odd", gen % 2 == 1);
                store()->setIntegerForKey("gen" + std::to_string(gen % 7), gen);
                if (!store()->flush()) {
                    ::_exit(4);
                }
                if (ready[1] >= 0) {  // the first flush is done: the kill may come any time now
                    const char done = 1;
                    (void)!::write(ready[1], &done, 1);
                    ::close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        ::close(ready[1]);
        char done = 0;
        const bool started = ::read(ready[0], &done, 1) == 1;
        ::close(ready[0]);
        if (started) {
            ::usleep(static_cast<useconds_t>(delayUs(rng)));
        }
        ::kill(pid, SIGKILL);  // also when the writer failed, so that no child is left behind
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started && WIFSIGNALED(status))
            << "the writer stopped before its first flush, status " << status;

        open();
        EXPECT_FALSE(exists(path_ + ".damaged"));
        const int gen = store()->getIntegerForKey("gen");
        EXPECT_GT(gen, lastSeen);
        EXPECT_EQ(store()->getIntegerForKey("neg"), -gen);
        EXPECT_EQ(store()->getBoolForKey("odd"), gen % 2 == 1);
        EXPECT_EQ(store()->getIntegerForKey("gen" + std::to_string(gen % 7)), gen);
        lastSeen = gen;
    }
}

}  // namespace
