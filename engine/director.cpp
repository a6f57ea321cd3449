/*
 * Holds the one director and drives its frames: step() advances the clock, swaps in a waiting
 * scene, runs posted tasks, updates the scheduler and then the actions, and destroys the nodes put
 * aside meanwhile. The flag inFrame_ ties the methods together. While it is set, a scene change
 * waits in pending_ and a removed node waits in graveyard_, so a callback does not destroy objects
 * whose code is still running. Posted tasks are the state guarded by a mutex.
 */
#include "engine/director.h"

#include <cmath>

#include "engine/action_manager.h"
#include "engine/log.h"
#include "engine/scheduler.h"

namespace engine {

namespace {
GLContextAttrs g_glContextAttrs;
Application* g_application = nullptr;
}  // namespace

// ---- GLView --------------------------------------------------------------------------------

std::unique_ptr<GLView> GLView::create(const std::string& name) {
    auto view = std::unique_ptr<GLView>(new GLView());
    view->name_ = name;
    view->frame_ = view->design_ = Director::getInstance()->getDesignSize();
    return view;
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    // Written as a negated test so that NaN is refused too: NaN > 0 is false. Infinity passes that
    // test and needs isfinite.
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
        logf("director", "design resolution %f x %f refused", w, h);
        return;
    }
    design_ = Size(w, h);
    policy_ = policy;
}

void GLView::setGLContextAttrs(GLContextAttrs attrs) {
    g_glContextAttrs = attrs;
}
GLContextAttrs GLView::getGLContextAttrs() {
    return g_glContextAttrs;
}

// ---- Director ------------------------------------------------------------------------------

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {}

// Defaulted here rather than in the header, because destroying the unique_ptr members needs the
// complete Scheduler and ActionManager types.
Director::~Director() = default;

Director* Director::getInstance() {
    // Never destroyed: nodes may outlive static destruction order.
    static Director* instance = new Director();
    return instance;
}

void Director::reset() {
    Director* d = getInstance();
    if (d->inFrame_) {
        logf("director", "reset refused inside a frame");
        return;
    }
    // A pending scene has not had onEnter() yet, so it is dropped without onExit(), unlike the
    // running one below.
    d->pending_.reset();
    if (d->running_ != nullptr) {
        d->running_->onExit();
        d->running_.reset();
    }
    d->graveyard_.clear();
    d->scheduler_->clear();
    d->actions_->clear();
    d->dispatcher_->clear();
    {
        std::lock_guard<std::mutex> lock(d->tasksMutex_);
        d->tasks_.clear();
    }
    d->frameEndHook_ = nullptr;
    d->sceneHook_ = nullptr;
    d->view_.reset();
    d->interval_ = 1.0 / 60;
    d->clock_ = 0;
    d->frameDelta_ = 0;
    d->frames_ = 0;
    d->displayStats_ = true;
    d->animating_ = true;
}

void Director::setOpenGLView(std::unique_ptr<GLView> view) {
    view_ = std::move(view);
}

void Director::setDesignSize(Size size) {
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) ||
        !std::isfinite(size.height)) {
        logf("director", "design size %f x %f refused", static_cast<double>(size.width),
             static_cast<double>(size.height));
        return;
    }
    designSize_ = size;
}

Size Director::getWinSize() const {
    return view_ != nullptr ? view_->getDesignResolutionSize() : designSize_;
}

// Mirrors y within the window height and is its own inverse: with a height of 320, y = 20 becomes
// 300, and 300 becomes 20 again.
Vec2 Director::convertToGL(Vec2 viewPoint) const {
    return {viewPoint.x, getWinSize().height - viewPoint.y};
}

Vec2 Director::convertToUI(Vec2 glPoint) const {
    return {glPoint.x, getWinSize().height - glPoint.y};
}

void Director::runWithScene(std::unique_ptr<Scene> scene) {
    if (scene == nullptr) {
        logf("director", "runWithScene: no scene");
        return;
    }
    if (inFrame_) {
        replaceScene(std::move(scene));
        return;
    }
    pending_ = std::move(scene);
    applyPendingScene();
}

void Director::replaceScene(std::unique_ptr<Scene> scene) {
    if (scene == nullptr) {
        logf("director", "replaceScene: no scene");
        return;
    }
    pending_ = std::move(scene);
}

void Director::applyPendingScene() {
    if (pending_ == nullptr) {
        return;
    }
    if (running_ != nullptr) {
        running_->onExit();
        running_.reset();
    }
    // Set before onEnter(), so getRunningScene() called from there already gives the new scene.
    // The move also empties pending_, which leaves room for a replacement requested inside
    // onEnter().
    running_ = std::move(pending_);
    running_->onEnter();
    if (sceneHook_) {
        sceneHook_(running_.get());
    }
}

void Director::postToMainThread(std::function<void()> task) {
    if (!task) {
        return;
    }
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back(std::move(task));
}

void Director::runPostedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        if (tasks_.empty()) {
            return;
        }
        // Swapped out so that the tasks run without the lock. A task may then post another one
        // without deadlock, and that one waits for the next frame.
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) {
        task();
    }
}

void Director::deferDestroy(std::unique_ptr<Node> node) {
    if (node == nullptr) {
        return;
    }
    if (inFrame_) {
        graveyard_.push_back(std::move(node));
    }
    // Outside a frame `node` goes here.
}

void Director::step(double dt) {
    if (!animating_) {
        return;
    }
    if (inFrame_) {
        logf("director", "step refused inside a frame");
        return;
    }
    if (!std::isfinite(dt) || dt < 0) {
        logf("director", "frame time %f counted as 0", dt);
        dt = 0;
    }
    // Raised before the first callback: from here on a nested step() or reset() is refused.
    inFrame_ = true;
    frameDelta_ = dt;
    clock_ += dt;
    ++frames_;
    // Comes before the tasks, so they already find the new scene running.
    applyPendingScene();
    runPostedTasks();
    // The scheduler is given the absolute clock, the actions only the length of this frame.
    scheduler_->update(clock_, frames_);
    actions_->update(dt, frames_);
    graveyard_.clear();
    if (frameEndHook_) {
        frameEndHook_();
    }
    // The hook still runs inside the frame, so nodes it removes land in graveyard_ as well and are
    // destroyed here.
    graveyard_.clear();
    inFrame_ = false;
}

// ---- Application ---------------------------------------------------------------------------

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // If a newer object has registered since, its registration must survive the end of this one.
    if (g_application == this) {
        g_application = nullptr;
    }
}

Application* Application::getInstance() {
    return g_application;
}

void Application::setAnimationInterval(float seconds) {
    Director::getInstance()->setAnimationInterval(seconds);
}

}  // namespace engine
