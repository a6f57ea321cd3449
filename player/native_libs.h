#pragma once
// Cairo, libdeflate, FreeType and fontconfig, loaded when the player first draws, writes a PNG or
// measures a label: a headless run that takes no shot maps none of them, nor the X libraries
// Cairo pulls in, and starts that much sooner.
//
// The build includes this header before anything else in every source of the player and of
// what links it (the libraries' own headers come with it). After the libraries' declarations it
// names each call the player makes after its slot in one table, filled from the libraries on the
// first call of any of them; the code calls cairo_paint(cr) as it would with the libraries
// linked. The libraries are not linked: a call missing from the list below fails to link, and
// goes into the list (one line there; the build makes the renaming from it). A library that cannot
// be loaded ends the process with a message naming it and the exit status the dynamic loader gives
// (127), as when it was linked.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <libdeflate.h>

// Every call of the four libraries the player and its tests make.
#define VELLUMIRE_NATIVE_CALLS(X)                 \
    /* Cairo */                                   \
    X(cairo_arc)                                  \
    X(cairo_clip)                                 \
    X(cairo_close_path)                           \
    X(cairo_create)                               \
    X(cairo_debug_reset_static_data)              \
    X(cairo_destroy)                              \
    X(cairo_fill)                                 \
    X(cairo_fill_preserve)                        \
    X(cairo_font_extents)                         \
    X(cairo_font_face_destroy)                    \
    X(cairo_font_face_set_user_data)              \
    X(cairo_font_face_status)                     \
    X(cairo_font_options_create)                  \
    X(cairo_font_options_destroy)                 \
    X(cairo_font_options_set_antialias)           \
    X(cairo_font_options_set_hint_metrics)        \
    X(cairo_font_options_set_hint_style)          \
    X(cairo_ft_font_face_create_for_ft_face)      \
    X(cairo_get_matrix)                           \
    X(cairo_get_source)                           \
    X(cairo_identity_matrix)                      \
    X(cairo_image_surface_create)                 \
    X(cairo_image_surface_create_from_png)        \
    X(cairo_image_surface_create_from_png_stream) \
    X(cairo_image_surface_get_data)               \
    X(cairo_image_surface_get_format)             \
    X(cairo_image_surface_get_height)             \
    X(cairo_image_surface_get_stride)             \
    X(cairo_image_surface_get_width)              \
    X(cairo_matrix_init)                          \
    X(cairo_matrix_multiply)                      \
    X(cairo_matrix_transform_point)               \
    X(cairo_move_to)                              \
    X(cairo_new_path)                             \
    X(cairo_new_sub_path)                         \
    X(cairo_paint)                                \
    X(cairo_paint_with_alpha)                     \
    X(cairo_pattern_set_extend)                   \
    X(cairo_pattern_set_filter)                   \
    X(cairo_rectangle)                            \
    X(cairo_restore)                              \
    X(cairo_save)                                 \
    X(cairo_scale)                                \
    X(cairo_select_font_face)                     \
    X(cairo_set_font_face)                        \
    X(cairo_set_font_options)                     \
    X(cairo_set_font_size)                        \
    X(cairo_set_line_width)                       \
    X(cairo_set_matrix)                           \
    X(cairo_set_source_rgb)                       \
    X(cairo_set_source_rgba)                      \
    X(cairo_set_source_surface)                   \
    X(cairo_show_text)                            \
    X(cairo_status)                               \
    X(cairo_status_to_string)                     \
    X(cairo_stroke)                               \
    X(cairo_surface_destroy)                      \
    X(cairo_surface_flush)                        \
    X(cairo_surface_mark_dirty)                   \
    X(cairo_surface_status)                       \
    X(cairo_surface_write_to_png)                 \
    X(cairo_surface_write_to_png_stream)          \
    X(cairo_text_extents)                         \
    X(cairo_translate)                            \
    /* libdeflate */                              \
    X(libdeflate_alloc_compressor)                \
    X(libdeflate_crc32)                           \
    X(libdeflate_free_compressor)                 \
    X(libdeflate_zlib_compress)                   \
    X(libdeflate_zlib_compress_bound)             \
    /* FreeType */                                \
    X(FT_Done_Face)                               \
    X(FT_Init_FreeType)                           \
    X(FT_New_Face)                                \
    /* fontconfig */                              \
    X(FcFini)

namespace player::native {

struct Calls {
#define VELLUMIRE_NATIVE_SLOT(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses)
    VELLUMIRE_NATIVE_CALLS(VELLUMIRE_NATIVE_SLOT)
#undef VELLUMIRE_NATIVE_SLOT
};

// The table, loaded on the first call and kept for the process.
const Calls& calls();

}  // namespace player::native

// Everywhere but in the loader itself (native_libs.cpp, which names the real calls), each call of
// the list is renamed after its slot: "#define cairo_paint (::player::native::calls().cairo_paint)"
// and so on, made by the build from the list above (player/CMakeLists.txt).
#ifndef VELLUMIRE_NATIVE_LIBS_LOADER
#include "player/native_renames.h"
#endif
