#pragma once
// Drawing the scene graph with Cairo: every visible node in draw order with its transform and
// opacity; placeholder art from the asset pack's looks, real art from the override folder.
//
// What a frame shows:
// - The frame is the game's design space (768 x 1024) scaled by `scale`, engine y up turned into
// image
//   y down; it starts opaque black.
// - Nodes are drawn in the engine's draw order (children with negative order, the node, the
//   others); a hidden node hides its whole subtree. Each node is drawn with its own opacity
//   only: the engine does not pass opacity down the tree, so neither does the picture.
// - Sprites and menu buttons: real art (the PNG scaled to the node's content size) when the
//   image comes from the override folder, else the placeholder look of the manifest (fill
//   colour, shape, and its short label when it fits). An image the pack does not know draws
//   nothing, as in the engine.
// - Labels: their text in their colour, in the named font when the override folder has the font
//   file, else in DejaVu Sans.
// - Colour layers: their colour, its alpha times the node's opacity.
// - Particle systems: a deterministic burst of dots radiating from the node's origin, as many
//   slots as the definition's particle count, each dot living the definition's particle life
//   and fading from the start to the end colour; emission follows the definition's duration.
// - When the game's banner scale (given with the scene) is below 1 the strip it leaves at the
//   bottom shows a grey "banner" bar over everything.
// The same scene state always gives the same pixels.
#include <cairo.h>

#include <map>
#include <memory>
#include <string>

#include "player/game_view.h"
#include "player/png_file.h"

namespace engine {
class Scene;
class Node;
struct PlaceholderLook;
}  // namespace engine

namespace player {

inline constexpr double kMaxScale = 4;

class Renderer {
public:
    // Null with a message when `scale` is not a number in (0, kMaxScale].
    static std::unique_ptr<Renderer> create(double scale, std::string* error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the view into the frame surface.
    void draw(const GameView& view);
    // The frame: a CAIRO_FORMAT_ARGB32 image surface of width() x height(), owned here.
    cairo_surface_t* surface() const { return surface_; }
    // Writes the frame as a PNG file. False with a message when it cannot be written.
    bool writePng(const std::string& pngPath, std::string* error);
    double scale() const { return scale_; }

private:
    Renderer(double scale, int width, int height, cairo_surface_t* surface);
    struct NodeDraw;
    void drawSubtree(cairo_t* cr, const engine::Node& node, const cairo_matrix_t& parentToDevice);
    void drawNode(cairo_t* cr, const engine::Node& node, const cairo_matrix_t& toDevice);
    void drawImage(cairo_t* cr, const std::string& image, double w, double h, double alpha);
    void drawBanner(cairo_t* cr, double bannerScale) const;
    // Real art by file path, loaded once; null when the file is not a readable PNG.
    cairo_surface_t* realArt(const std::string& path);

    double scale_;
    int width_, height_;
    cairo_surface_t* surface_;
    std::map<std::string, cairo_surface_t*> art_;
    PngFileWriter png_;
};

// Draws the placeholder of an image of w x h user units into the box (0, 0, w, h) of the current
// user space of `cr` (y down): the look's shape filled with its colour (alpha times `alpha`),
// a darker one-pixel edge, and the look's label in the middle when it fits and is readable.
void drawPlaceholder(cairo_t* cr, const engine::PlaceholderLook& look, double w, double h,
                     double alpha);

// Draws the view into a design-space frame scaled by `scale` and writes it as a PNG file. False
// with a message when the file cannot be written.
bool writeShot(const GameView& view, double scale, const std::string& pngPath, std::string* error);

// Shots of one run: one renderer and its surface, made at the first shot and reused for the
// rest (a new scale makes a new one).
class ShotWriter {
public:
    bool write(const GameView& view, double scale, const std::string& pngPath, std::string* error);

private:
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace player
