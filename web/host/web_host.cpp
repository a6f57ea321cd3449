// The game core as the browser page runs it: the page is the host activity. It calls the entry
// points below (start, frames, touches, keys, lifecycle, the reward callback) and answers the
// host's static methods itself; every frame it asks for a draw list of the running scene and
// paints it into a 2D canvas. The game runs through the same driver as the desktop player, so a
// session played here and its touches replayed by the player give the same trace.
#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/design_space.h"
#include "app/game_state.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/java_bridge.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "player/driver.h"
#include "player/render_particles.h"
#include "player/trace.h"

// The page's side of the host: answers to the host activity's methods and the events the page
// shows or plays (web/game.js, `Module.page`).
EM_JS(int, vm_js_host_call, (const char* method, const char* signature),
      { return Module.page.hostCall(UTF8ToString(method), UTF8ToString(signature)); });
EM_JS(double, vm_js_host_float, (const char* method, const char* signature),
      { return Module.page.hostFloat(UTF8ToString(method), UTF8ToString(signature)); });
EM_JS(int, vm_js_host_long, (const char* method, const char* signature, double arg),
      { return Module.page.hostLong(UTF8ToString(method), UTF8ToString(signature), arg); });
EM_JS(void, vm_js_event, (const char* line), { Module.page.event(UTF8ToString(line)); });

namespace {

// The host activity answered by the page. A method the page does not have is not found, as a
// missing static method is on a device; a float method answering NaN is missing too.
class PageHost : public engine::JavaBridge {
public:
    bool callStatic(const std::string&, const std::string& method,
                    const std::string& signature) override {
        const bool found = vm_js_host_call(method.c_str(), signature.c_str()) != 0;
        notifyCall(method, signature, found);
        return found;
    }
    bool callStaticFloat(const std::string&, const std::string& method,
                         const std::string& signature, float* result) override {
        const double answer = vm_js_host_float(method.c_str(), signature.c_str());
        const bool found = !std::isnan(answer);
        notifyCall(method, signature, found);
        if (found && result != nullptr) {
            *result = static_cast<float>(answer);
        }
        return found;
    }
    bool callStaticLong(const std::string&, const std::string& method, const std::string& signature,
                        int64_t arg) override {
        const bool found =
            vm_js_host_long(method.c_str(), signature.c_str(), static_cast<double>(arg)) != 0;
        notifyCall(method, signature, found);
        return found;
    }
};

// Events the page acts on (sounds, volumes, scenes, log lines, flushes of the saved keys); the
// rest (touches, keys, the banner query of every frame) stay inside.
bool pageWants(const player::Event& e) {
    const std::string_view type = e.type;
    if (type == "store") {
        return e.text("op") == "flush";
    }
    return type == "log" || type == "effect" || type == "effects_stop" || type == "music" ||
           type == "music_pause" || type == "music_resume" || type == "volume" || type == "scene" ||
           type == "input" || type == "lifecycle";
}

// An engine coordinate as a script writes it, reading back as exactly the same float.
std::string scriptNumber(float v) {
    char text[48];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v &&
            std::string_view(text).find('e') == std::string_view::npos) {
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(v));
    return text;
}

// Strings of the draw list (image names, label texts, font files) by number, so the page turns
// each into a script string once. The table starts again when it grows large (labels whose text
// keeps changing); the page sees the new generation and forgets its copies.
class StringTable {
public:
    int id(const std::string& s) {
        if (const auto it = ids_.find(s); it != ids_.end()) {
            return it->second;
        }
        if (texts_.size() >= kMaxStrings) {
            ids_.clear();
            texts_.clear();
            ++generation_;
        }
        const int n = static_cast<int>(texts_.size());
        texts_.push_back(s);
        ids_.emplace(s, n);
        return n;
    }
    const char* text(int id) const {
        return id >= 0 && static_cast<size_t>(id) < texts_.size()
                   ? texts_[static_cast<size_t>(id)].c_str()
                   : "";
    }
    int generation() const { return generation_; }
    size_t size() const { return texts_.size(); }

private:
    static constexpr size_t kMaxStrings = 4096;
    std::unordered_map<std::string, int> ids_;
    std::vector<std::string> texts_;
    int generation_ = 0;
};

// Kinds of draw commands.
enum DrawKind : int { kImage = 1, kColorLayer = 2, kLabel = 3, kDot = 4 };
// Each command is kStride doubles: kind, the affine matrix a b c d tx ty from its box (y down)
// to design pixels (y down), then w, h, alpha and the kind's own values.
constexpr size_t kStride = 18;

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// `inner` first, then `outer`.
Matrix then(const Matrix& i, const Matrix& o) {
    return {i.a * o.a + i.b * o.c, i.a * o.b + i.b * o.d,          i.c * o.a + i.d * o.c,
            i.c * o.b + i.d * o.d, i.tx * o.a + i.ty * o.c + o.tx, i.tx * o.b + i.ty * o.d + o.ty};
}

bool drawable(const Matrix& m) {
    const double det = m.a * m.d - m.c * m.b;
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty) && std::fabs(det) > 1e-12;
}

// Whether the box (x, y, w, h) mapped by `m` touches the design frame.
bool onFrame(const Matrix& m, double x, double y, double w, double h) {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (double px : {x, x + w}) {
        for (double py : {y, y + h}) {
            const double dx = m.a * px + m.c * py + m.tx;
            const double dy = m.b * px + m.d * py + m.ty;
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
        }
    }
    return maxX >= 0 && minX <= gs::kDesignWidth && maxY >= 0 && minY <= gs::kDesignHeight;
}

class DrawList {
public:
    void build(const engine::Scene* scene) {
        data_.clear();
        if (scene == nullptr || !scene->isVisible()) {
            return;
        }
        // Engine points (y up) to design pixels (y down).
        const Matrix designToPage{1, 0, 0, -1, 0, double{gs::kDesignHeight}};
        node(*scene, designToPage);
        for (const engine::Node* child : scene->sortedChildren()) {
            subtree(*child, designToPage);
        }
    }
    const double* data() const { return data_.data(); }
    int count() const { return static_cast<int>(data_.size() / kStride); }
    StringTable& strings() { return strings_; }

private:
    void subtree(const engine::Node& n, const Matrix& parentToPage) {
        if (!n.isVisible()) {
            return;
        }
        const engine::AffineTransform t = n.getNodeToParentTransform();
        const Matrix toPage = then({t.a, t.b, t.c, t.d, t.tx, t.ty}, parentToPage);
        const auto& children = n.sortedChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            subtree(*children[i], toPage);
        }
        node(n, toPage);
        for (; i < children.size(); ++i) {
            subtree(*children[i], toPage);
        }
    }

    double* push(DrawKind kind, const Matrix& m, double w, double h, double alpha) {
        const size_t at = data_.size();
        data_.resize(at + kStride, 0.0);
        double* c = data_.data() + at;
        c[0] = kind;
        c[1] = m.a, c[2] = m.b, c[3] = m.c, c[4] = m.d, c[5] = m.tx, c[6] = m.ty;
        c[7] = w, c[8] = h, c[9] = alpha;
        return c;
    }

    void node(const engine::Node& n, const Matrix& toPage) {
        if (!drawable(toPage)) {
            return;
        }
        const double alpha = n.getOpacity() / 255.0;
        const engine::Size size = n.getContentSize();
        const double w = size.width, h = size.height;
        if (n.kind() == engine::NodeKind::Particles) {
            const auto& ps = static_cast<const engine::ParticleSystem&>(n);
            const double reach = player::particleReach(ps.getDefinition());
            if (!onFrame(toPage, -reach, -reach, 2 * reach, 2 * reach)) {
                return;
            }
            for (const player::ParticleDot& dot : player::particleDots(
                     ps.getDefinition(), ps.getElapsed(), ps.getDefinitionFile())) {
                double* c = push(kDot, toPage, dot.x, dot.y, alpha);
                c[11] = dot.radius;
                c[12] = dot.r, c[13] = dot.g, c[14] = dot.b, c[15] = dot.a;
            }
            return;
        }
        if (!(w > 0 && h > 0) || !onFrame(toPage, 0, 0, w, h)) {
            return;
        }
        // The box with y down, so that images and text come out upright.
        const Matrix content = then({1, 0, 0, -1, 0, h}, toPage);
        switch (n.kind()) {
            case engine::NodeKind::Sprite:
                image(static_cast<const engine::Sprite&>(n).getImage(), content, w, h, alpha);
                break;
            case engine::NodeKind::MenuItem:
                image(static_cast<const engine::MenuItem&>(n).getImage(), content, w, h, alpha);
                break;
            case engine::NodeKind::ColorLayer: {
                const engine::Color4B col = static_cast<const engine::LayerColor&>(n).getColor();
                double* c = push(kColorLayer, content, w, h, alpha);
                c[12] = col.r, c[13] = col.g, c[14] = col.b, c[15] = col.a;
                break;
            }
            case engine::NodeKind::Label: {
                const auto& label = static_cast<const engine::Label&>(n);
                const double fontSize = label.getFontSize();
                if (fontSize > 0 && std::isfinite(fontSize)) {
                    const engine::Color3B col = label.getColor();
                    double* c = push(kLabel, content, w, h, alpha);
                    c[10] = strings_.id(label.getString());
                    c[12] = col.r, c[13] = col.g, c[14] = col.b, c[15] = 255;
                    c[16] = strings_.id(label.getFontFile());
                    c[17] = fontSize;
                }
                break;
            }
            default:
                break;  // scenes, layers, menus and plain nodes have no picture of their own
        }
    }

    void image(const std::string& name, const Matrix& m, double w, double h, double alpha) {
        const engine::AssetInfo* info = engine::AssetPack::getInstance()->peek(name);
        if (info == nullptr || info->kind != engine::AssetKind::Image) {
            return;  // an image the pack does not know draws nothing, as in the engine
        }
        double* c = push(kImage, m, w, h, alpha);
        c[10] = strings_.id(name);
        c[11] = static_cast<int>(info->look.shape);
        c[12] = info->look.color.r, c[13] = info->look.color.g, c[14] = info->look.color.b,
        c[15] = info->look.color.a;
        c[16] = info->look.label.empty() ? -1 : strings_.id(info->look.label);
    }

    std::vector<double> data_;
    StringTable strings_;
};

// One page session: the driver, what the page is told and, when asked, the session's trace and
// its touches as a player script.
struct Session {
    std::unique_ptr<player::Driver> driver;
    DrawList draw;
    bool recording = false;
    std::string trace;   // JSON Lines, as the player writes them
    std::string script;  // the session's input as a player script
    uint64_t scriptFrame = 0;
    std::string line;  // reused for each event sent to the page
    std::string out;   // texts handed to the page

    // Steps of the script up to the frame the next input comes in.
    void catchUp() {
        const uint64_t now = driver->frame();
        if (recording && now > scriptFrame) {
            script += "frames " + std::to_string(now - scriptFrame) + "\n";
            scriptFrame = now;
        }
    }
    void note(const std::string& command) {
        if (recording) {
            catchUp();
            script += command;
            script += '\n';
        }
    }
};

Session* session = nullptr;

}  // namespace

extern "C" {

// Starts the game's process on the settings file `storePath` (on the page's file system) with
// the random source's seed. `record`: keep the trace and the input script for vm_trace and
// vm_script. `bannerAnswer` is what the page's getScaleLevel answers (written into the script
// when it is not 1, as the player's default is). 1 on success; 0 after logging why.
EMSCRIPTEN_KEEPALIVE int vm_start(const char* storePath, uint32_t seed, int record,
                                  double bannerAnswer) {
    delete session;
    session = new Session();
    session->driver = std::make_unique<player::Driver>();
    // The page is the host: its answers replace the driver's simulated activity.
    session->driver->replaceHost(std::make_unique<PageHost>());
    session->recording = record != 0;
    session->driver->setEventListener([](const player::Event& e) {
        Session& s = *session;
        const bool wanted = pageWants(e);
        if (!wanted && !s.recording) {
            return;
        }
        s.line.clear();
        player::appendTraceLine(s.line, e);
        if (s.recording) {
            s.trace += s.line;
            s.trace += '\n';
        }
        if (wanted) {
            vm_js_event(s.line.c_str());
        }
    });
    if (session->recording) {
        session->script = "# played in the browser page\nseed " + std::to_string(seed) + "\n";
        if (bannerAnswer != 1.0) {
            char text[64];
            std::snprintf(text, sizeof text, "host getScaleLevel ()F answer %.9g\n", bannerAnswer);
            session->script += text;
        }
    }
    player::DriverOptions options;
    options.storePath = storePath;
    options.seed = seed;
    std::string error;
    if (!session->driver->start(options, &error)) {
        std::fprintf(stderr, "vellumire: cannot start: %s\n", error.c_str());
        return 0;
    }
    session->driver->launch();
    return 1;
}

// Advances `n` frames of 1/60 s.
EMSCRIPTEN_KEEPALIVE void vm_frames(int n) {
    if (session != nullptr && n > 0) {
        session->driver->frames(n);
    }
}

// One touch event at a design-space point of the page (origin top left, y down). phase: 0
// began, 1 moved, 2 ended (a cancelled touch ends where it was).
EMSCRIPTEN_KEEPALIVE void vm_touch(int phase, int id, double x, double y) {
    if (session == nullptr) {
        return;
    }
    const engine::Vec2 p{static_cast<float>(x), static_cast<float>(gs::kDesignHeight - y)};
    static const char* const kWords[] = {"down", "move", "up"};
    if (phase < 0 || phase > 2) {
        return;
    }
    session->note(std::string(kWords[phase]) + " " + std::to_string(id) + " " + scriptNumber(p.x) +
                  " " + scriptNumber(p.y));
    switch (phase) {
        case 0:
            session->driver->touchDown(id, p);
            break;
        case 1:
            session->driver->touchMove(id, p);
            break;
        default:
            session->driver->touchUp(id, p);
            break;
    }
}

EMSCRIPTEN_KEEPALIVE void vm_back() {
    if (session != nullptr) {
        session->note("back");
        session->driver->back();
    }
}

EMSCRIPTEN_KEEPALIVE void vm_background() {
    if (session != nullptr) {
        session->note("background");
        session->driver->background();
    }
}

EMSCRIPTEN_KEEPALIVE void vm_foreground() {
    if (session != nullptr) {
        session->note("foreground");
        session->driver->foreground();
    }
}

// The host's rewarded-video callback (the video was watched to its end).
EMSCRIPTEN_KEEPALIVE void vm_reward() {
    if (session != nullptr) {
        session->note("reward");
        session->driver->reward(false);
    }
}

// Builds the draw list of the running scene; returns its number of commands.
EMSCRIPTEN_KEEPALIVE int vm_draw() {
    if (session == nullptr) {
        return 0;
    }
    session->draw.build(session->driver->scene());
    return session->draw.count();
}

EMSCRIPTEN_KEEPALIVE const double* vm_draw_data() {
    return session != nullptr ? session->draw.data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE int vm_draw_stride() {
    return static_cast<int>(kStride);
}

EMSCRIPTEN_KEEPALIVE const char* vm_string(int id) {
    return session != nullptr ? session->draw.strings().text(id) : "";
}

EMSCRIPTEN_KEEPALIVE int vm_string_generation() {
    return session != nullptr ? session->draw.strings().generation() : 0;
}

// The banner scale the game makes room for (1: no banner strip).
EMSCRIPTEN_KEEPALIVE double vm_banner_scale() {
    return gs::scale_view;
}

EMSCRIPTEN_KEEPALIVE double vm_frame() {
    return session != nullptr ? static_cast<double>(session->driver->frame()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* vm_scene() {
    if (session == nullptr) {
        return "";
    }
    session->out = session->driver->sceneName();
    return session->out.c_str();
}

// The value stored for `key` as text ("" when there is none).
EMSCRIPTEN_KEEPALIVE const char* vm_stored(const char* key) {
    if (session == nullptr) {
        return "";
    }
    session->out.clear();
    const auto& values = engine::SettingsStore::getInstance()->values();
    if (const auto it = values.find(key); it != values.end()) {
        session->out = it->second.type == engine::SettingsStore::Value::Type::Bool
                           ? (it->second.boolValue ? "true" : "false")
                           : std::to_string(it->second.intValue);
    }
    return session->out.c_str();
}

// Closes the recorded session as the player closes a script: the "end" event.
EMSCRIPTEN_KEEPALIVE void vm_end() {
    if (session != nullptr) {
        session->catchUp();
        session->driver->recordEnd(session->driver->sceneName());
    }
}

EMSCRIPTEN_KEEPALIVE const char* vm_trace() {
    return session != nullptr ? session->trace.c_str() : "";
}

EMSCRIPTEN_KEEPALIVE const char* vm_script() {
    return session != nullptr ? session->script.c_str() : "";
}

// Replaces the running scene with a new scene of that screen class at once, as the player's
// `goto` does (a tester's shortcut). 1 when the class is known.
EMSCRIPTEN_KEEPALIVE int vm_goto(const char* screenClass) {
    if (session == nullptr) {
        return 0;
    }
    session->note(std::string("goto ") + screenClass);
    return session->driver->gotoScreen(screenClass) ? 1 : 0;
}

// Bytes of the wasm memory the allocator has handed out and not taken back.
EMSCRIPTEN_KEEPALIVE double vm_heap_used() {
    return static_cast<double>(mallinfo().uordblks);
}

namespace {
size_t countNodes(const engine::Node& n) {
    size_t count = 1;
    for (const engine::Node* child : n.sortedChildren()) {
        count += countNodes(*child);
    }
    return count;
}
}  // namespace

// Nodes of the running scene and strings of the draw list's table (the memory figures).
EMSCRIPTEN_KEEPALIVE double vm_node_count() {
    const engine::Scene* scene = session != nullptr ? session->driver->scene() : nullptr;
    return scene != nullptr ? static_cast<double>(countNodes(*scene)) : 0;
}

EMSCRIPTEN_KEEPALIVE double vm_string_count() {
    return session != nullptr ? static_cast<double>(session->draw.strings().size()) : 0;
}

// Bytes of the wasm memory.
EMSCRIPTEN_KEEPALIVE double vm_memory() {
    return static_cast<double>(emscripten_get_heap_size());
}

}  // extern "C"
