/*
 * Keeps the sound captions and touch dots of a movie and paints them over a frame. see() turns
 * trace events into changes of captions_, dots_ and pausedMusic_, stamped with movie time. draw()
 * first drops what has expired by the same clock, through dots() and captions(), then paints the
 * dots and stacks the captions above the bottom edge. Sizes and positions are in design points
 * until draw() scales them.
 */
#include "player/movie_overlay.h"

#include <algorithm>
#include <cmath>

#include "app/design_space.h"
#include "player/render_font.h"

namespace player {

namespace {

// Sizes in design points (scaled with the frame), with a floor in pixels so that a small movie
// still shows them.
constexpr double kCaptionFontPoints = 22;
constexpr double kMinCaptionFontPixels = 9;
constexpr double kCaptionPadPoints = 8;
constexpr double kCaptionMarginPoints = 10;
constexpr double kDotRadiusPoints = 26;
constexpr double kMinDotRadiusPixels = 4;
constexpr double kDotRingPoints = 3;

// Integer fields are read from intValue, which stays 0 in a text or flag field, so those count as
// 0 like a missing one.
double numberOf(const Event& e, std::string_view key) {
    const FieldValue* v = e.find(key);
    if (v == nullptr) {
        return 0;
    }
    return v->kind == FieldValue::Kind::Number ? v->number : static_cast<double>(v->intValue);
}

bool flagOf(const Event& e, std::string_view key) {
    const FieldValue* v = e.find(key);
    return v != nullptr && v->kind == FieldValue::Kind::Bool && v->boolValue;
}

// Four quarter circles, starting at the top right; cairo_arc adds the straight edge from the end
// of the previous one. The new sub-path stops a stray line from an earlier point.
void roundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

void MovieOverlay::see(const Event& e, double now) {
    if (e.type == "effect") {
        sound(e, now, false);
    } else if (e.type == "music") {
        sound(e, now, true);
    } else if (e.type == "effects_stop") {
        std::erase_if(captions_, [](const Caption& c) { return !c.music; });
    } else if (e.type == "music_pause") {
        // The title is saved before its caption is erased. With no music caption the loop leaves
        // pausedMusic_ alone, so a second pause does not lose the title.
        for (const Caption& c : captions_) {
            if (c.music) {
                pausedMusic_ = c.text;
            }
        }
        std::erase_if(captions_, [](const Caption& c) { return c.music; });
    } else if (e.type == "music_resume" && !pausedMusic_.empty()) {
        captions_.push_back({.text = pausedMusic_, .start = now, .music = true, .loop = true});
        pausedMusic_.clear();
    } else if (e.type == "touch") {
        touch(e, now);
    } else if (e.type == "restart") {
        captions_.clear();
        dots_.clear();
        pausedMusic_.clear();
    }
}

void MovieOverlay::sound(const Event& e, double now, bool music) {
    // Cairo's text calls need valid UTF-8; a bad string puts the context in an error state and
    // later drawing is lost.
    const std::string file = validUtf8(std::string(e.text("file")));
    if (music) {
        // New music replaces the old caption and the paused title, so a later resume cannot bring
        // back the earlier track.
        std::erase_if(captions_, [](const Caption& c) { return c.music; });
        pausedMusic_.clear();
    }
    captions_.push_back({.text = (music ? "music " : "sound ") + file,
                         .start = now,
                         .music = music,
                         .loop = flagOf(e, "loop")});
    if (captions_.size() > kMaxCaptions) {
        // The oldest effect goes first; the music stays while it plays.
        auto oldest = std::find_if(captions_.begin(), captions_.end(),
                                   [](const Caption& c) { return !c.music; });
        // Without an effect in the list the first caption goes, so erase() is not handed end().
        captions_.erase(oldest != captions_.end() ? oldest : captions_.begin());
    }
}

void MovieOverlay::touch(const Event& e, double now) {
    const FieldValue* idField = e.find("id");
    const int64_t id = idField != nullptr ? idField->intValue : 0;
    const std::string_view phase = e.text("phase");
    auto dot = std::find_if(dots_.begin(), dots_.end(), [id](const Dot& d) { return d.id == id; });
    // A dot still in the list is reused by its id, so a new touch during the fade moves it instead
    // of adding a second one.
    if (dot == dots_.end()) {
        dot = dots_.insert(dots_.end(), Dot{.id = id});
    }
    dot->x = numberOf(e, "x");
    dot->y = numberOf(e, "y");
    // Phases other than "began" and "moved" count as lifted. liftedAt is set on all of them, so it
    // ends up holding the time of the lift.
    dot->down = phase == "began" || phase == "moved";
    dot->liftedAt = now;
}

const std::vector<MovieOverlay::Caption>& MovieOverlay::captions(double now) {
    // Only effects that do not loop run out by time; music and loops wait for an event or for the
    // limit on captions.
    std::erase_if(captions_, [now](const Caption& c) {
        return !c.music && !c.loop && now - c.start >= kEffectCaptionSeconds;
    });
    return captions_;
}

const std::vector<MovieOverlay::Dot>& MovieOverlay::dots(double now) {
    std::erase_if(dots_,
                  [now](const Dot& d) { return !d.down && now - d.liftedAt >= kTouchFadeSeconds; });
    return dots_;
}

void MovieOverlay::draw(cairo_t* cr, double scale, double now) {
    cairo_save(cr);
    const double radius = std::max(kMinDotRadiusPixels, kDotRadiusPoints * scale);
    for (const Dot& d : dots(now)) {
        // dots() has just removed lifted dots past the fade, so alpha stays above 0. Halfway
        // through it is 0.5 and the fill's opacity 0.55 * 0.5 = 0.275.
        const double alpha = d.down ? 1.0 : 1.0 - (now - d.liftedAt) / kTouchFadeSeconds;
        const double x = d.x * scale;
        // Design y grows upwards and Cairo's downwards: with a height of 1024, y = 1000 at scale
        // 0.5 lands 12 pixels from the top.
        const double y = (double{gs::kDesignHeight} - d.y) * scale;
        cairo_new_path(cr);
        cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55 * alpha);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, std::max(1.0, kDotRingPoints * scale));
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.8 * alpha);
        cairo_stroke(cr);
    }

    const std::vector<Caption>& lines = captions(now);
    // Scale 0.5 gives 11 pixels; scale 0.25 would give 5.5 and is raised to 9.
    const double size = std::max(kMinCaptionFontPixels, kCaptionFontPoints * scale);
    const double pad = kCaptionPadPoints * scale;
    const double lineHeight = size + 2 * pad;
    const double centre = double{gs::kDesignWidth} * scale / 2;
    // At scale 0.5 with a height of 1024 this is 512 - 5 = 507. The newest box is 11 + 2 * 4 = 19
    // pixels high, from 488 to 507, and the next one ends at 486.
    double bottom = double{gs::kDesignHeight} * scale - kCaptionMarginPoints * scale;
    selectFallbackFont(cr, true);
    cairo_set_font_size(cr, size);
    // The newest at the bottom, the older ones above it.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, it->text.c_str(), &ext);
        const double w = ext.x_advance + 2 * pad;
        const double top = bottom - lineHeight;
        cairo_new_path(cr);
        roundedBox(cr, centre - w / 2, top, w, lineHeight, pad);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.65);
        cairo_fill(cr);
        // Cairo places text by its baseline, put here at 0.8 of the font size below the padding.
        cairo_move_to(cr, centre - ext.x_advance / 2, top + pad + size * 0.8);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_show_text(cr, it->text.c_str());
        bottom = top - pad / 2;
    }
    cairo_restore(cr);
}

}  // namespace player
