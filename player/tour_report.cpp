/*
 * Lays the shots of a run out in a grid, draws them with Cairo and writes the result as one PNG.
 * contactSheetSize and contactSheetThumb derive the grid from the shot count alone, so their
 * column rules must stay the same or cells would fall outside the sheet. writeContactSheet goes
 * through the shots in order and has drawCell paint and caption each one. An unreadable shot does
 * not stop the drawing; its name is collected and reported after the PNG is written.
 */
#include "player/tour_report.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "player/png_file.h"
#include "player/render.h"
#include "player/render_font.h"
#include "player/text_file.h"

namespace player {

namespace fs = std::filesystem;

namespace {

// Contact sheet geometry, in pixels.
constexpr int kThumbWidth = 192;
constexpr int kThumbHeight = 256;
// Holds both caption lines, whose baselines lie 14 and 29 pixels below the thumbnail.
constexpr int kCaptionHeight = 34;
constexpr int kGap = 12;
constexpr int kMaxColumns = 4;

std::string timeText(double t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f s", t);
    return buf;
}

// Centres one line of text in a cell's width from `x`, with `y` as the baseline. The caller
// selects the font and colour first.
void caption(cairo_t* cr, double x, double y, const std::string& text, double size) {
    cairo_set_font_size(cr, size);
    // Invalid UTF-8 would put the whole Cairo context into an error state, and everything drawn
    // after it would be lost.
    const std::string safe = validUtf8(text);
    cairo_text_extents_t te;
    cairo_text_extents(cr, safe.c_str(), &te);
    // Long captions are shrunk to the cell's width.
    if (te.x_advance > kThumbWidth) {
        // A text 384 pixels wide at size 12 is set at 12 * 192 / 384 = 6. It is measured again
        // because glyph widths need not scale exactly.
        cairo_set_font_size(cr, size * kThumbWidth / te.x_advance);
        cairo_text_extents(cr, safe.c_str(), &te);
    }
    cairo_move_to(cr, x + (kThumbWidth - te.x_advance) / 2, y);
    cairo_show_text(cr, safe.c_str());
}

// Draws one cell: the thumbnail of `shot` (or a note that it is missing) and its caption.
// False when the shot cannot be read.
bool drawCell(cairo_t* cr, const std::string& outDir, const ShotRecord& shot, double x, double y) {
    const std::string path = (fs::path(outDir) / shot.file).string();
    // Cairo returns an error surface rather than null when loading fails, so the status is checked
    // and the surface is destroyed in either case.
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_width(image) > 0 &&
                    cairo_image_surface_get_height(image) > 0;
    // The grey box shows as margins around a shot of another shape and as the ground for the note
    // on a missing one.
    cairo_rectangle(cr, x, y, kThumbWidth, kThumbHeight);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_fill(cr);
    selectFallbackFont(cr, false);
    if (ok) {
        const double iw = cairo_image_surface_get_width(image);
        const double ih = cairo_image_surface_get_height(image);
        // The smaller ratio fits the whole image undistorted: 960 x 640 gives min(0.2, 0.4) = 0.2,
        // so 192 x 128 with 64 pixels free above and below. Images smaller than the box are
        // enlarged.
        const double k = std::min(kThumbWidth / iw, kThumbHeight / ih);
        cairo_save(cr);
        cairo_translate(cr, x + (kThumbWidth - iw * k) / 2, y + (kThumbHeight - ih * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, image, 0, 0);
        // The filter belongs to the source pattern, so it has to be set after the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        // Undoes the shift and scale, since the captions are placed in sheet pixels.
        cairo_restore(cr);
    } else {
        cairo_set_source_rgb(cr, 1, 0.4, 0.4);
        caption(cr, x, y + kThumbHeight / 2.0, "missing: " + shot.file, 12);
    }
    cairo_surface_destroy(image);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    caption(cr, x, y + kThumbHeight + 14, timeText(shot.t) + "  " + shot.scene, 12);
    cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
    caption(cr, x, y + kThumbHeight + 29, shot.file, 10);
    return ok;
}

}  // namespace

SheetBox contactSheetThumb(size_t index, size_t count) {
    // At least one column, so a count of 0 does not divide by zero. Of 6 shots, index 5 falls in
    // column 1 of row 1: x = 12 + 204 = 216 and y = 12 + 302 = 314.
    const size_t columns = std::clamp<size_t>(count, 1, kMaxColumns);
    SheetBox box;
    box.x = kGap + static_cast<int>(index % columns) * (kThumbWidth + kGap);
    box.y = kGap + static_cast<int>(index / columns) * (kThumbHeight + kCaptionHeight + kGap);
    box.width = kThumbWidth;
    box.height = kThumbHeight;
    return box;
}

SheetBox contactSheetSize(size_t count) {
    // An empty run still gets one cell, which holds the "no shots" note.
    const size_t cells = std::max<size_t>(count, 1);
    const size_t columns = std::min<size_t>(cells, kMaxColumns);
    // Rounds up: 5 shots in 4 columns give (5 + 4 - 1) / 4 = 2 rows, so the sheet is 12 + 4 * 204
    // = 828 by 12 + 2 * 302 = 616 pixels.
    const size_t rows = (cells + columns - 1) / columns;
    SheetBox box;
    box.width = kGap + static_cast<int>(columns) * (kThumbWidth + kGap);
    box.height = kGap + static_cast<int>(rows) * (kThumbHeight + kCaptionHeight + kGap);
    return box;
}

bool writeContactSheet(const std::string& outDir, const std::vector<ShotRecord>& shots,
                       const std::string& pngPath, std::string* error) {
    const SheetBox size = contactSheetSize(shots.size());
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    if (cairo_surface_status(sheet) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(sheet);
        if (error != nullptr) {
            *error = "cannot make a contact sheet of " + std::to_string(shots.size()) + " shots";
        }
        return false;
    }
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    std::vector<std::string> unreadable;
    for (size_t i = 0; i < shots.size(); ++i) {
        const SheetBox cell = contactSheetThumb(i, shots.size());
        if (!drawCell(cr, outDir, shots[i], cell.x, cell.y)) {
            unreadable.push_back(shots[i].file);
        }
    }
    if (shots.empty()) {
        selectFallbackFont(cr, false);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        caption(cr, kGap, kGap + kThumbHeight / 2.0, "no shots", 14);
    }
    // Ends the drawing before the pixels are written; the context holds its own reference to the
    // sheet, which is destroyed separately.
    cairo_destroy(cr);
    PngFileWriter png;
    const bool written = png.write(sheet, pngPath, error);
    cairo_surface_destroy(sheet);
    if (!written) {
        return false;
    }
    if (!unreadable.empty()) {
        if (error != nullptr) {
            std::string list;
            for (const std::string& f : unreadable) {
                list += (list.empty() ? "" : ", ") + f;
            }
            *error = "the contact sheet " + pngPath + " misses shots that cannot be read: " + list;
        }
        return false;
    }
    return true;
}

}  // namespace player
