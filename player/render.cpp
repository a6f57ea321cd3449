/*
 * Draws a game scene into an image surface and saves it as a PNG. draw() paints the frame black,
 * walks the node tree with a matrix that takes each node's space to device pixels, and lays the
 * banner strip over the result. drawNode() chooses what to paint by node kind; images go through
 * drawImage(), which uses art from disk if it loads and a labelled placeholder otherwise. A
 * Renderer keeps its surface and loaded art from frame to frame, and ShotWriter keeps its Renderer
 * as long as the scale stays the same.
 */
#include "player/render.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "app/design_space.h"
#include "engine/assets.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "player/render_font.h"
#include "player/render_particles.h"

namespace player {

namespace {

// Device coordinates beyond this are not drawn: Cairo keeps coordinates in 24.8 fixed point, and
// nodes parked far outside the screen (the game moves some to (2000, 2000) or much farther)
// must not wrap around into the picture.
constexpr double kMaxDeviceCoordinate = 1.0e6;

// Cairo takes the values as xx, yx, xy, yy, x0, y0, so a point maps to x' = a*x + c*y + tx and y'
// = b*x + d*y + ty.
cairo_matrix_t toCairo(const engine::AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// `inner` first, then `outer`.
cairo_matrix_t then(const cairo_matrix_t& inner, const cairo_matrix_t& outer) {
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &inner, &outer);
    return m;
}

// Cairo puts a context into a lasting error state when it is given a matrix that cannot be
// inverted, and nothing drawn afterwards would show. Such matrices must be caught before
// cairo_set_matrix. A scale of 0.001 on both axes has a determinant of 1e-6 and passes; 1e-7 on
// both gives 1e-14 and does not.
bool drawable(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) &&
           std::isfinite(m.yy) && std::isfinite(m.x0) && std::isfinite(m.y0) &&
           std::fabs(det) > 1e-12;
}

// Whether the rectangle (x, y, w, h) mapped by `m` touches a frame of width x height, and stays
// within the coordinates Cairo can draw.
bool onFrame(const cairo_matrix_t& m, double x, double y, double w, double h, int width,
             int height) {
    // All four corners are mapped because a rotation can make any of them the outermost. The
    // result is the upright box around the shape, so a rotated node just off the frame may still
    // pass, which costs only a needless draw.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const double xs[] = {x, x + w};
    const double ys[] = {y, y + h};
    for (double px : xs) {
        for (double py : ys) {
            double dx = px, dy = py;
            cairo_matrix_transform_point(&m, &dx, &dy);
            minX = std::min(minX, dx);
            maxX = std::max(maxX, dx);
            minY = std::min(minY, dy);
            maxY = std::max(maxY, dy);
        }
    }
    // The test is put as "not within" so that bad numbers fail it. std::min and std::max pass over
    // a NaN here, and if every corner is NaN the starting infinities remain and are refused.
    if (!(std::fabs(minX) <= kMaxDeviceCoordinate && std::fabs(maxX) <= kMaxDeviceCoordinate &&
          std::fabs(minY) <= kMaxDeviceCoordinate && std::fabs(maxY) <= kMaxDeviceCoordinate)) {
        return false;
    }
    return maxX >= 0 && minX <= width && maxY >= 0 && minY <= height;
}

// The colour's own alpha and the node's opacity multiply: c.a = 128 with alpha 0.5 paints at about
// 0.25.
void setColor(cairo_t* cr, const engine::Color4B& c, double alpha) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0 * alpha);
}

// Lines of `text` split at '\n'.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    // "a\n\nb" gives three rows, the middle one empty. A newline at the very end adds no row, and
    // an empty text gives none.
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Writes `text` (well-formed UTF-8, see validUtf8) centred in the box (0, 0, w, h) of the current
// (y down) user space, at the current font and source; several lines stack around the middle.
void showCentred(cairo_t* cr, const std::string& text, double w, double h) {
    const std::vector<std::string> rows = lines(text);
    if (rows.empty()) {
        return;
    }
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // With three rows of height 10 in a box 100 high, top is 50 - 15 = 35. With an ascent of 8 and
    // a descent of 2 the first baseline lies (10 + 8 - 2) / 2 = 8 below that, at 43, and each
    // further row is 10 lower.
    const double top = h / 2 - fe.height * static_cast<double>(rows.size()) / 2;
    for (size_t i = 0; i < rows.size(); ++i) {
        cairo_text_extents_t te;
        cairo_text_extents(cr, rows[i].c_str(), &te);
        cairo_move_to(
            cr, (w - te.x_advance) / 2,
            top + fe.height * static_cast<double>(i) + (fe.height + fe.ascent - fe.descent) / 2);
        cairo_show_text(cr, rows[i].c_str());
    }
}

void shapePath(cairo_t* cr, engine::PlaceholderShape shape, double w, double h) {
    switch (shape) {
        case engine::PlaceholderShape::Rect:
            cairo_rectangle(cr, 0, 0, w, h);
            return;
        case engine::PlaceholderShape::RoundRect: {
            const double r = std::min(w, h) * 0.2;
            // Starting a sub-path drops the current point; otherwise cairo_arc would draw a line
            // from it to the first corner. The same call joins the later corners with the straight
            // sides, clockwise from the top right as y points down.
            cairo_new_sub_path(cr);
            cairo_arc(cr, w - r, r, r, -std::numbers::pi / 2, 0);
            cairo_arc(cr, w - r, h - r, r, 0, std::numbers::pi / 2);
            cairo_arc(cr, r, h - r, r, std::numbers::pi / 2, std::numbers::pi);
            cairo_arc(cr, r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
            cairo_close_path(cr);
            return;
        }
        case engine::PlaceholderShape::Circle: {
            // A unit circle under a stretched matrix becomes an ellipse that fills the box when w
            // and h differ. The path keeps its shape once the old matrix is back, and the caller's
            // later drawing is not stretched.
            cairo_matrix_t saved;
            cairo_get_matrix(cr, &saved);
            cairo_translate(cr, w / 2, h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_close_path(cr);
            cairo_set_matrix(cr, &saved);
            return;
        }
    }
}

// Device pixels per user unit (the geometric mean of the two axes).
double deviceScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

}  // namespace

void drawPlaceholder(cairo_t* cr, const engine::PlaceholderLook& look, double w, double h,
                     double alpha) {
    shapePath(cr, look.shape, w, h);
    setColor(cr, look.color, alpha);
    // Keeps the path, which the edge below strokes.
    cairo_fill_preserve(cr);
    // A darker one-pixel edge so that neighbours of one colour stay apart.
    cairo_save(cr);
    // Cairo transformed the path when it was built, so resetting the matrix does not move it; it
    // only makes the line width count in device pixels, whatever the node's scale.
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 1);
    const engine::Color4B edge{static_cast<uint8_t>(look.color.r * 0.6),
                               static_cast<uint8_t>(look.color.g * 0.6),
                               static_cast<uint8_t>(look.color.b * 0.6), look.color.a};
    setColor(cr, edge, alpha);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (look.label.empty()) {
        return;
    }
    const std::string text = validUtf8(look.label);
    const double pixels = deviceScale(cr);
    selectFallbackFont(cr, true);
    // The larger size is tried first and the first one that fits is used; if neither fits, the box
    // stays unlabelled. At half a pixel per unit, 13 gives 6.5 pixels and is tried, while 9 gives
    // 4.5 and ends the loop.
    for (double size : {13.0, 9.0}) {
        if (size * pixels < 5) {
            break;  // too small to read
        }
        cairo_set_font_size(cr, size);
        cairo_text_extents_t te;
        cairo_text_extents(cr, text.c_str(), &te);
        if (te.x_advance <= w - 4 && size * 1.2 <= h) {
            // Dark ink goes on light colours and light ink on dark ones. Yellow (255, 255, 0) has
            // a luma of about 226 and gets 0.1; blue (0, 0, 255) has about 29 and gets 0.95.
            const double luma = 0.299 * look.color.r + 0.587 * look.color.g + 0.114 * look.color.b;
            const double ink = luma > 140 ? 0.1 : 0.95;
            cairo_set_source_rgba(cr, ink, ink, ink, look.color.a / 255.0 * alpha);
            showCentred(cr, text, w, h);
            return;
        }
    }
}

std::unique_ptr<Renderer> Renderer::create(double scale, std::string* error) {
    // Put as a negation so that NaN is refused as well.
    if (!(scale > 0 && scale <= kMaxScale)) {
        if (error != nullptr) {
            std::ostringstream msg;
            msg << "bad picture scale " << scale << ": it must be above 0 and at most "
                << kMaxScale;
            *error = msg.str();
        }
        return nullptr;
    }
    // A very small scale may round to 0 pixels, so each side is held to at least 1.
    const int width = std::max(1, static_cast<int>(std::lround(double{gs::kDesignWidth} * scale)));
    const int height =
        std::max(1, static_cast<int>(std::lround(double{gs::kDesignHeight} * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error != nullptr) {
            *error = std::string("cannot make a picture: ") +
                     cairo_status_to_string(cairo_surface_status(surface));
        }
        // On failure Cairo returns a surface in an error state, not null, and it is released like
        // any other.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // From here the Renderer owns the surface and releases it in its destructor.
    return std::unique_ptr<Renderer>(new Renderer(scale, width, height, surface));
}

Renderer::Renderer(double scale, int width, int height, cairo_surface_t* surface)
    : scale_(scale), width_(width), height_(height), surface_(surface) {}

Renderer::~Renderer() {
    for (auto& [path, art] : art_) {
        if (art != nullptr) {
            cairo_surface_destroy(art);
        }
    }
    cairo_surface_destroy(surface_);
}

// Loads each path once and remembers failures as null, so a file that cannot be read is not tried
// again for every node and frame. A file changed on disk later is not noticed by this Renderer.
// The surface returned belongs to art_, and callers must not destroy it.
cairo_surface_t* Renderer::realArt(const std::string& path) {
    if (auto it = art_.find(path); it != art_.end()) {
        return it->second;
    }
    cairo_surface_t* art = cairo_image_surface_create_from_png(path.c_str());
    // The size test also protects drawImage(), which divides by the width and height.
    if (cairo_surface_status(art) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(art) <= 0 || cairo_image_surface_get_height(art) <= 0) {
        cairo_surface_destroy(art);
        art = nullptr;
    }
    art_[path] = art;
    return art;
}

void Renderer::draw(const GameView& view) {
    const engine::Scene* scene = view.scene;
    cairo_t* cr = cairo_create(surface_);
    cairo_font_options_t* fo = cairo_font_options_create();
    // With hinting off, glyphs and their advances are not snapped to whole pixels, so text keeps
    // its proportions from one picture scale to another.
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (scene != nullptr && scene->isVisible()) {
        // Engine points (y up) to frame pixels (y down). The scene's own space is the world.
        cairo_matrix_t designToDevice;
        // The negative y scale turns the picture over: y = 0 lands on the bottom edge at
        // kDesignHeight * scale_, and y = kDesignHeight lands at 0.
        cairo_matrix_init(&designToDevice, scale_, 0, 0, -scale_, 0,
                          double{gs::kDesignHeight} * scale_);
        drawNode(cr, *scene, designToDevice);
        const auto& children = scene->sortedChildren();
        for (const engine::Node* child : children) {
            drawSubtree(cr, *child, designToDevice);
        }
    }
    // Comes after the nodes so that it covers them, and is drawn even without a scene.
    drawBanner(cr, view.bannerScale);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
}

void Renderer::drawSubtree(cairo_t* cr, const engine::Node& node,
                           const cairo_matrix_t& parentToDevice) {
    // Returning here hides the children too, whatever their own visibility.
    if (!node.isVisible()) {
        return;
    }
    const cairo_matrix_t toDevice = then(toCairo(node.getNodeToParentTransform()), parentToDevice);
    const auto& children = node.sortedChildren();
    size_t i = 0;
    // Relies on sortedChildren() being in ascending z order. With children at -1, 0 and 2, the
    // first is drawn behind the node, then the node itself, then the other two; the second loop
    // goes on from the same i.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        drawSubtree(cr, *children[i], toDevice);
    }
    drawNode(cr, node, toDevice);
    for (; i < children.size(); ++i) {
        drawSubtree(cr, *children[i], toDevice);
    }
}

void Renderer::drawNode(cairo_t* cr, const engine::Node& node, const cairo_matrix_t& toDevice) {
    if (!drawable(toDevice)) {
        return;  // scaled to nothing (or broken): shows nothing, as in the engine
    }
    // This is the node's own opacity alone: drawSubtree() hands down a matrix but no alpha, so a
    // parent's opacity does not fade its children here.
    const double alpha = node.getOpacity() / 255.0;
    const engine::Size size = node.getContentSize();
    const double w = size.width, h = size.height;

    if (node.kind() == engine::NodeKind::Particles) {
        const auto& ps = static_cast<const engine::ParticleSystem&>(node);
        // Particles are handled before the content size is looked at, so an emitter of size zero
        // still draws. A square reaching this far to each side of the node's origin stands in for
        // the box in the frame test.
        const double reach = particleReach(ps.getDefinition());
        if (!onFrame(toDevice, -reach, -reach, 2 * reach, 2 * reach, width_, height_)) {
            return;
        }
        cairo_save(cr);
        cairo_set_matrix(cr, &toDevice);
        for (const ParticleDot& dot :
             particleDots(ps.getDefinition(), ps.getElapsed(), ps.getDefinitionFile())) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, dot.x, dot.y, dot.radius, 0, 2 * std::numbers::pi);
            cairo_set_source_rgba(cr, dot.r, dot.g, dot.b, dot.a * alpha);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return;
    }
    // Put this way, a NaN size is skipped along with zero and negative ones.
    if (!(w > 0 && h > 0) || !onFrame(toDevice, 0, 0, w, h, width_, height_)) {
        return;
    }
    cairo_save(cr);
    // Content space with y down, so that images and text come out upright.
    cairo_matrix_t flip;
    // Maps y to h - y: with h = 50, a point 10 below the top of the box is at 40 in the node's own
    // y-up space. It must come before toDevice in the product, since it works in the node's units.
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, h);
    const cairo_matrix_t content = then(flip, toDevice);
    cairo_set_matrix(cr, &content);
    // The casts below have no check of their own, so kind() must match the node's real class.
    switch (node.kind()) {
        case engine::NodeKind::Sprite:
            drawImage(cr, static_cast<const engine::Sprite&>(node).getImage(), w, h, alpha);
            break;
        case engine::NodeKind::MenuItem:
            drawImage(cr, static_cast<const engine::MenuItem&>(node).getImage(), w, h, alpha);
            break;
        case engine::NodeKind::ColorLayer:
            cairo_rectangle(cr, 0, 0, w, h);
            setColor(cr, static_cast<const engine::LayerColor&>(node).getColor(), alpha);
            cairo_fill(cr);
            break;
        case engine::NodeKind::Label: {
            const auto& label = static_cast<const engine::Label&>(node);
            const double fontSize = label.getFontSize();
            if (fontSize > 0 && std::isfinite(fontSize)) {
                selectLabelFont(cr, label.getFontFile());
                cairo_set_font_size(cr, fontSize);
                const engine::Color3B c = label.getColor();
                cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
                showCentred(cr, validUtf8(label.getString()), w, h);
            }
            break;
        }
        default:
            break;  // scenes, layers, menus and plain nodes have no picture of their own
    }
    // Also lifts the clip and scaling that drawImage() leaves on the context.
    cairo_restore(cr);
}

void Renderer::drawImage(cairo_t* cr, const std::string& image, double w, double h, double alpha) {
    // A name the pack does not know, or one that is not an image, draws nothing at all, not even a
    // placeholder.
    const engine::AssetInfo* info = engine::AssetPack::getInstance()->peek(image);
    if (info == nullptr || info->kind != engine::AssetKind::Image) {
        return;
    }
    if (!info->realPath.empty()) {
        if (cairo_surface_t* art = realArt(info->realPath)) {
            const int iw = cairo_image_surface_get_width(art);
            const int ih = cairo_image_surface_get_height(art);
            // The clip is set in box units, before the scaling to image pixels. It is what bounds
            // the picture, since a padded source has no edge of its own and the paint would
            // otherwise fill the frame. Art 200 wide in a box 100 wide is scaled by 0.5.
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_clip(cr);
            cairo_scale(cr, w / iw, h / ih);
            cairo_set_source_surface(cr, art, 0, 0);
            // Padding keeps the edge texels at full strength up to the box's border.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint_with_alpha(cr, alpha);
            return;
        }
    }
    // Reached when the asset has no file or its file did not load.
    drawPlaceholder(cr, info->look, w, h, alpha);
}

void Renderer::drawBanner(cairo_t* cr, double bannerScale) const {
    const double view = bannerScale;
    if (!(view < 1)) {
        return;  // no banner scale known (or not a number)
    }
    // A scale of 0.9 gives a strip a tenth of the design height, in device pixels. Negative values
    // count as 0, which covers the full height.
    const double strip = (1 - std::max(0.0, view)) * double{gs::kDesignHeight} * scale_;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 0, height_ - strip, width_, strip);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_fill(cr);
    selectFallbackFont(cr, true);
    // The text takes at most 0.6 of the strip's height and stops growing at 40 design units.
    cairo_set_font_size(cr, std::min(strip * 0.6, 40 * scale_));
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    // showCentred() centres in a box at the origin, so the origin moves to the strip's top left
    // corner.
    cairo_translate(cr, 0, height_ - strip);
    showCentred(cr, "banner", width_, strip);
    cairo_restore(cr);
}

bool Renderer::writePng(const std::string& pngPath, std::string* error) {
    return png_.write(surface_, pngPath, error);
}

// Builds a Renderer for this one picture and drops it afterwards; for a series, a ShotWriter that
// is kept saves loading the art again.
bool writeShot(const GameView& view, double scale, const std::string& pngPath, std::string* error) {
    ShotWriter shots;
    return shots.write(view, scale, pngPath, error);
}

bool ShotWriter::write(const GameView& view, double scale, const std::string& pngPath,
                       std::string* error) {
    // Any change of scale, however small, replaces the Renderer and with it the loaded art. If
    // creation fails, renderer_ is left null and the next call tries again.
    if (!renderer_ || renderer_->scale() != scale) {
        renderer_ = Renderer::create(scale, error);
        if (!renderer_) {
            return false;
        }
    }
    renderer_->draw(view);
    return renderer_->writePng(pngPath, error);
}

}  // namespace player
