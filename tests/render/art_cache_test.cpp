// Real art is checked against the image bounds and decoded from one open file: whatever is put at
// the file's name between the check and the decode never reaches the decoder.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/real_art.h"
#include "player/art_cache.h"
#include "render_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the inotify queue `queue` until it has seen each of `masks` in turn (an event of the
// second after one of the first, and so on; events come in order, so none is missed). False at
// `deadline`.
bool awaitInTurn(int queue, std::initializer_list<uint32_t> masks, Clock::time_point deadline) {
    alignas(inotify_event) char buffer[4096];
    auto next = masks.begin();
    while (next != masks.end()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{queue, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        const ssize_t n = ::read(queue, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n && next != masks.end();) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((e->mask & *next) != 0) {
                ++next;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return true;
}

// Serves the FIFO at `path`: `first` to the reader that opens it first, then, once that reader
// has closed its end, `second` to the next reader that opens it. The writing end stays open
// throughout, so a reader cannot come and go unseen. Gives up at `deadline`.
void serveInTurn(const std::string& path, const std::string& first, const std::string& second,
                 Clock::time_point deadline) {
    const int queue = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(queue, 0);
    ASSERT_GE(::inotify_add_watch(queue, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    int fd = -1;
    while (Clock::now() < deadline) {
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Both payloads are shorter than a pipe's buffer: each write is whole or fails.
    if (fd >= 0 && ::write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size()) &&
        awaitInTurn(queue, {IN_CLOSE_NOWRITE, IN_OPEN}, deadline)) {
        EXPECT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    ::close(queue);
}

TEST(ArtCacheTest, TheImageCheckedIsTheImageDecoded) {
    render_test::TempDir dir;
    const std::string good = dir.file("good.png");
    const std::string bomb = dir.file("bomb.png");
    render_test::writeSolidPng(good, 4, 4, {10, 200, 30});
    // A whole, valid image wider than the bounds allow.
    render_test::writeSolidPng(bomb, static_cast<int>(engine::kMaxImageSide) + 904, 1,
                               {200, 10, 30});
    const std::string art = dir.file("art.png");
    ASSERT_EQ(::mkfifo(art.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    // The first open of the name gets the small image, a second one the large image.
    std::thread server(serveInTurn, art, render_test::readFile(good), render_test::readFile(bomb),
                       Clock::now() + std::chrono::milliseconds(500));
    cairo_surface_t* decoded = player::ArtCache::instance().get(art);
    server.join();
    // Refused (a FIFO cannot be read twice) or the small image; never the large one.
    const int width = decoded != nullptr ? cairo_image_surface_get_width(decoded) : 0;
    EXPECT_TRUE(decoded == nullptr || width == 4) << width;
    player::ArtCache::instance().clear();
}

}  // namespace
