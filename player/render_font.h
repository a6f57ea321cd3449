#pragma once
// Fonts of the player's pictures: a label's own font file when the real-art folder has it, else
// DejaVu Sans; plus the text guard that keeps a bad string from breaking a frame.
#include <cairo.h>

#include <string>

namespace player {

inline constexpr const char* kFallbackFontFamily = "DejaVu Sans";

// Sets the font of `cr` for a label in `fontFile` (an asset name such as "fonts/x.ttf"): the
// file from the real-art folder when it is there and loads, else the fallback family.
void selectLabelFont(cairo_t* cr, const std::string& fontFile);
// The fallback family, bold or regular.
void selectFallbackFont(cairo_t* cr, bool bold);

// A Cairo font face made from a TrueType/OpenType file, loaded once per path and kept for the
// process; null when the file cannot be loaded.
cairo_font_face_t* fontFaceFromFile(const std::string& path);

// `text` with every byte that is not part of well-formed UTF-8 replaced by '?' (Cairo refuses
// malformed strings and would stop drawing the rest of the frame).
std::string validUtf8(const std::string& text);

}  // namespace player
