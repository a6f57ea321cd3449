#pragma once
// Scenes, layers, colour layers.
#include <memory>
#include <string>

#include "engine/events.h"
#include "engine/node.h"

namespace engine {

// The root of a running scene graph; its content size is the window size.
class Scene : public Node {
public:
    Scene();
    static std::unique_ptr<Scene> create();
    NodeKind kind() const override { return NodeKind::Scene; }
    // The name of the scene's first child layer that has one, or "" (the layer's own string:
    // asking copies nothing).
    const std::string& layerName() const;
};

// A full-window layer (content size = the window size when made, anchor (0.5, 0.5)). Its bottom
// left corner sits at its position; the anchor is only the pivot of scale and rotation. Screens
// derive from it and override the virtual handlers.
class Layer : public Node {
public:
    Layer();
    static std::unique_ptr<Layer> create();
    NodeKind kind() const override { return NodeKind::Layer; }

    // Keypad handling: while on, a released key reaches onKeyReleased. Every layer with keypad
    // handling on receives the back key.
    void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypad_ != nullptr; }
    virtual void onKeyReleased(KeyCode code, Event* event);

    // Default touch handlers, for screens that wire a listener to them: began claims nothing,
    // the others do nothing.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    // A name the layer's owner gives it ("" for none); traces and dumps show it.
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    EventListener* keypad_ = nullptr;
    std::string name_;
};

// A layer of one colour, of the given size (a negative or non-finite size counts as 0 x 0).
class LayerColor : public Layer {
public:
    static std::unique_ptr<LayerColor> create(Color4B color, float width, float height);
    NodeKind kind() const override { return NodeKind::ColorLayer; }
    Color4B getColor() const { return color_; }
    void setColor(Color4B c) { color_ = c; }

private:
    Color4B color_;
};

}  // namespace engine
