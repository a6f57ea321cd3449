/*
 * Builds the window-sized nodes that screens are made of and links a layer's key releases to the
 * event dispatcher. Scene and Layer both take their size from the director in the constructor, so
 * the director must know the window size before either is made. LayerColor goes through the Layer
 * constructor too and then replaces that size with its own. Touch handlers are plain defaults
 * here: a subclass or its owner has to register a listener that calls them.
 */
#include "engine/layer.h"

#include <cmath>

#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {
// A full-window node that keeps its bottom left corner at its position.
void makeFullWindow(Node& n) {
    n.setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

// ---- Scene ---------------------------------------------------------------------------------

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    makeFullWindow(*this);
}

std::unique_ptr<Scene> Scene::create() {
    return std::make_unique<Scene>();
}

const std::string& Scene::layerName() const {
    // Static, so that the returned reference stays valid when no layer has a name.
    static const std::string none;
    for (const auto& child : getChildren()) {
        if (const auto* layer = dynamic_cast<const Layer*>(child.get())) {
            if (!layer->getName().empty()) {
                return layer->getName();
            }
        }
    }
    return none;
}

// ---- Layer ---------------------------------------------------------------------------------

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    makeFullWindow(*this);
}

std::unique_ptr<Layer> Layer::create() {
    return std::make_unique<Layer>();
}

void Layer::setKeypadEnabled(bool on) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // keypad_ is both the handle for removal and the on/off state, so asking twice for the same
    // state does not register a second listener.
    if (on && keypad_ == nullptr) {
        auto listener = EventListenerKeyboard::create();
        listener->onKeyReleased = [this](KeyCode code, Event* event) {
            onKeyReleased(code, event);
        };
        keypad_ = dispatcher->addEventListenerWithSceneGraphPriority(std::move(listener), this);
    } else if (!on && keypad_ != nullptr) {
        dispatcher->removeEventListener(keypad_);
        keypad_ = nullptr;
    }
}

void Layer::onKeyReleased(KeyCode, Event*) {}
bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

// ---- LayerColor ----------------------------------------------------------------------------

std::unique_ptr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto layer = std::make_unique<LayerColor>();
    // Infinity passes the >= 0 tests, hence isfinite as well. One bad side drops both: 100 x -1
    // becomes 0 x 0.
    if (!(width >= 0) || !(height >= 0) || !std::isfinite(width) || !std::isfinite(height)) {
        logf("engine", "colour layer size %f x %f counted as 0 x 0", width, height);
        width = height = 0;
    }
    layer->color_ = color;
    layer->setContentSize(Size(width, height));
    return layer;
}

}  // namespace engine
