#pragma once
// The director: the render view, the running scene, the frame step and the virtual clock.
//
// One step(dt) is one frame, in this order: apply a pending scene replacement; run tasks posted
// from other threads; run timers (in the order they were scheduled); run actions (in the order
// they were started); remove nodes whose removal was asked for; draw, if a renderer is attached.
// Nothing inside the engine reads the wall clock. While the frame loop is stopped (background)
// step() does nothing: the clock stands still and nothing advances.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/layer.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll };

struct GLContextAttrs {
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0, depthBits = 0, stencilBits = 0;
};

// The render view. Its frame size is the device surface in points; the design resolution is
// what the game sees as the window. A new view starts with the director's design size for both.
class GLView {
public:
    static std::unique_ptr<GLView> create(const std::string& name);
    const std::string& getName() const { return name_; }
    void setFrameSize(Size s) { frame_ = s; }
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    static void setGLContextAttrs(GLContextAttrs attrs);
    static GLContextAttrs getGLContextAttrs();

private:
    std::string name_;
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

class Scheduler;
class ActionManager;

class Director {
public:
    static Director* getInstance();
    // Destroys the running and pending scenes, every timer, action and listener, and sets the
    // clock, the frame count, the view, the posted tasks, the frame interval, the display stats,
    // the frame loop (running) and the input switch back to their start (tests, player). The
    // frame-end and scene hooks are dropped too: set them again after a reset. Refused (logged)
    // while a frame runs.
    static void reset();

    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(std::unique_ptr<GLView> view);
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // The design size of the game, handed over at start-up: the window before a view exists and
    // the size a new view starts with. Kept across reset() (0 x 0 until set); a size that is not
    // positive and finite is refused (logged).
    void setDesignSize(Size size);
    Size getDesignSize() const { return designSize_; }
    // The view's design resolution; the design size without a view.
    Size getWinSize() const;
    // View (origin top left, y down) to engine (origin bottom left, y up), and back.
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;

    // Runs the scene at once (the first scene, or a jump that replaces the running one and any
    // pending replacement). During a frame it is deferred like replaceScene. Null is refused.
    void runWithScene(std::unique_ptr<Scene> scene);
    // Deferred to the start of the next frame; a second request before then wins. The old scene
    // is destroyed with all its timers, actions and listeners.
    void replaceScene(std::unique_ptr<Scene> scene);
    Scene* getRunningScene() const { return running_.get(); }

    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame of dt seconds (no-op while the frame loop is stopped). A negative or non-finite
    // dt counts as 0.
    void step(double dt);
    // The dt of the current (or last) frame.
    double getFrameDelta() const { return frameDelta_; }
    double getTotalTime() const { return clock_; }
    uint64_t getTotalFrames() const { return frames_; }
    // True between the start and the end of step().
    bool isInFrame() const { return inFrame_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

    // Thread-safe: runs `task` on the main thread at the start of the next frame.
    void postToMainThread(std::function<void()> task);

    // Called at the end of every frame (the player's renderer and window).
    void setFrameEndHook(std::function<void()> hook) { frameEndHook_ = std::move(hook); }
    // Called when a new scene starts running (the trace's "scene" event).
    void setSceneHook(std::function<void(Scene*)> hook) { sceneHook_ = std::move(hook); }

    // Engine-internal: nodes whose removal was asked for; destroyed at the end of the frame, or at
    // once outside a frame.
    void deferDestroy(std::unique_ptr<Node> node);

private:
    Director();
    ~Director();
    void applyPendingScene();
    void runPostedTasks();

    std::unique_ptr<GLView> view_;
    Size designSize_;
    std::unique_ptr<Scene> running_, pending_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    std::function<void()> frameEndHook_;
    std::function<void(Scene*)> sceneHook_;
    double interval_ = 1.0 / 60;
    double clock_ = 0;
    double frameDelta_ = 0;
    uint64_t frames_ = 0;
    bool displayStats_ = true;
    bool animating_ = true;
    bool inFrame_ = false;
};

// The application object: the game derives from it; the constructor registers the one shared
// instance, which the host glue drives through the lifecycle callbacks.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float seconds);
};

}  // namespace engine
