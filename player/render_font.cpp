#include "player/render_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>

#include <cstdlib>
#include <map>

#include "engine/assets.h"

namespace player {

namespace {

// The FreeType library faces are loaded with, made once; null when it cannot start (labels then
// use the fallback font).
FT_Library freeType() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Faces made from files, by path; null where the file did not load. Never destroyed, so that it
// outlives the exit handler below.
std::map<std::string, cairo_font_face_t*>& fileFaces() {
    static auto* faces = new std::map<std::string, cairo_font_face_t*>;
    return *faces;
}

// Cairo and fontconfig keep font caches for the whole process. They are handed back at exit so
// that leak checkers see a clean process: the faces made here, Cairo's static data, then
// fontconfig's.
void releaseFontCaches() {
    for (auto& [path, face] : fileFaces()) {
        if (face != nullptr) {
            cairo_font_face_destroy(face);
        }
    }
    fileFaces().clear();
    cairo_debug_reset_static_data();
    FcFini();
}

// Called before any font is used.
void fontsInUse() {
    static const bool registered = std::atexit(releaseFontCaches) == 0;
    (void)registered;
}

// The file of a font asset in the real-art folder, "" when there is none. The asset pack
// resolves it once, refusing files that lead outside the folder.
std::string realFontPath(const std::string& fontFile) {
    const engine::AssetInfo* info = engine::AssetPack::getInstance()->peek(fontFile);
    return info != nullptr ? info->realPath : "";
}

}  // namespace

cairo_font_face_t* fontFaceFromFile(const std::string& path) {
    fontsInUse();
    auto& faces = fileFaces();
    if (auto it = faces.find(path); it != faces.end()) {
        return it->second;
    }
    FT_Library library = freeType();
    cairo_font_face_t* result = nullptr;
    FT_Face face = nullptr;
    if (library != nullptr && FT_New_Face(library, path.c_str(), 0, &face) == 0) {
        result = cairo_ft_font_face_create_for_ft_face(face, 0);
        if (cairo_font_face_status(result) != CAIRO_STATUS_SUCCESS ||
            cairo_font_face_set_user_data(result, &kFaceKey, face, doneFace) !=
                CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(result);
            FT_Done_Face(face);
            result = nullptr;
        }
    }
    faces[path] = result;
    return result;
}

void selectFallbackFont(cairo_t* cr, bool bold) {
    fontsInUse();
    cairo_select_font_face(cr, kFallbackFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

void selectLabelFont(cairo_t* cr, const std::string& fontFile) {
    const std::string path = realFontPath(fontFile);
    if (cairo_font_face_t* face = path.empty() ? nullptr : fontFaceFromFile(path)) {
        cairo_set_font_face(cr, face);
        return;
    }
    selectFallbackFont(cr, false);
}

std::string validUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xc0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // No overlong forms, no surrogates, nothing beyond U+10FFFF, no NUL.
        static constexpr uint32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
        ok =
            ok && cp >= kMinOf[len] && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff) && cp != 0;
        if (ok) {
            out.append(text, i, len);
            i += len;
        } else {
            out.push_back('?');
            ++i;
        }
    }
    return out;
}

}  // namespace player
