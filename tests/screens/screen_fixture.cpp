/*
 * Drives one game run at a time and turns its recorded events into answers that tests can assert
 * on. start() puts a driver on the fixture's settings file, goTo() and tapImage() move the run
 * forward, and the count helpers filter the history through eventsWith(), which itself builds on
 * eventsOf(). A test takes mark() before an action and passes it as `from`, so that earlier events
 * do not count.
 */
#include "tests/screens/screen_fixture.h"

#include <cmath>
#include <string>

#include "player/scene_query.h"

void ScreenFixture::SetUp() {
    start();
}

void ScreenFixture::TearDown() {
    driver_.reset();
}

void ScreenFixture::start() {
    driver_ = std::make_unique<player::Driver>();
    // Switched on before start(), so that events of the launch itself can be kept too.
    driver_->keepHistory(true);
    std::string error;
    player::DriverOptions options;
    options.storePath = storePath();
    ASSERT_TRUE(driver_->start(options, &error)) << error;
}

void ScreenFixture::restart() {
    // Dropped first, since the assignment in start() would build the new driver while the old one
    // still exists.
    driver_.reset();
    start();
}

void ScreenFixture::goTo(const std::string& screenClass) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(driver_->gotoScreen(screenClass)) << screenClass;
    driver_->frames(1);
    ASSERT_EQ(driver_->sceneName(), screenClass);
}

engine::Vec2 ScreenFixture::centreOf(const engine::Node& node) {
    const engine::Rect box = player::screenBox(node);
    return {box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
}

engine::Vec2 ScreenFixture::centreOf(const std::string& image, int n) const {
    const engine::Node* node = player::findShowing(*driver_->scene(), image, n);
    EXPECT_NE(node, nullptr) << "no shown node with image " << image;
    // ASSERT cannot be used in a function that returns a value, so a miss is recorded and yields a
    // point far off the screen.
    return node != nullptr ? centreOf(*node) : engine::Vec2(-1000, -1000);
}

void ScreenFixture::tapImage(const std::string& image, int n) {
    driver_->tap(centreOf(image, n));
}

std::vector<const player::TraceEvent*> ScreenFixture::eventsOf(const std::string& type,
                                                               size_t from) const {
    std::vector<const player::TraceEvent*> out;
    const auto& events = driver_->events();
    for (size_t i = from; i < events.size(); ++i) {
        if (events[i].type() == type) {
            // Points at the driver's own event, not a copy, so results must not be used after
            // restart().
            out.push_back(&events[i]);
        }
    }
    return out;
}

std::vector<const player::TraceEvent*> ScreenFixture::eventsWith(const std::string& type,
                                                                 const std::string& field,
                                                                 const std::string& value,
                                                                 size_t from) const {
    std::vector<const player::TraceEvent*> out;
    for (const player::TraceEvent* e : eventsOf(type, from)) {
        // The order matters: [] on a const object needs an existing key, and get<std::string>()
        // throws on a number. Fields that are not strings therefore never match.
        if (e->fields.contains(field) && e->fields[field].is_string() &&
            e->fields[field].get<std::string>() == value) {
            out.push_back(e);
        }
    }
    return out;
}

int ScreenFixture::countHost(const std::string& method, size_t from) const {
    return static_cast<int>(eventsWith("host", "method", method, from).size());
}

int ScreenFixture::countEffect(const std::string& file, size_t from) const {
    return static_cast<int>(eventsWith("effect", "file", file, from).size());
}

int ScreenFixture::countLog(const std::string& text, size_t from) const {
    return static_cast<int>(eventsWith("log", "text", text, from).size());
}

long ScreenFixture::sceneFrame(const std::string& name, size_t from) const {
    const auto scenes = eventsWith("scene", "name", name, from);
    return scenes.empty() ? -1 : static_cast<long>(scenes.front()->frame);
}

int ScreenFixture::framesIn(double seconds) {
    // Rounds up to whole frames: 0.5 s gives 30 and 0.51 s (30.6) gives 31. The small subtraction
    // keeps a product that rounding left just above a whole number from costing an extra frame.
    return static_cast<int>(std::ceil(seconds * 60 - 1e-6));
}
