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
// goes into the list. A library that cannot be loaded ends the process with a message naming it
// and the exit status the dynamic loader gives (127), as when it was linked.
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

// The loader itself (native_libs.cpp) names the real calls.
#ifndef VELLUMIRE_NATIVE_LIBS_LOADER
// clang-format off
// Cairo
#define cairo_arc (::player::native::calls().cairo_arc)
#define cairo_clip (::player::native::calls().cairo_clip)
#define cairo_close_path (::player::native::calls().cairo_close_path)
#define cairo_create (::player::native::calls().cairo_create)
#define cairo_debug_reset_static_data (::player::native::calls().cairo_debug_reset_static_data)
#define cairo_destroy (::player::native::calls().cairo_destroy)
#define cairo_fill (::player::native::calls().cairo_fill)
#define cairo_fill_preserve (::player::native::calls().cairo_fill_preserve)
#define cairo_font_extents (::player::native::calls().cairo_font_extents)
#define cairo_font_face_destroy (::player::native::calls().cairo_font_face_destroy)
#define cairo_font_face_set_user_data (::player::native::calls().cairo_font_face_set_user_data)
#define cairo_font_face_status (::player::native::calls().cairo_font_face_status)
#define cairo_font_options_create (::player::native::calls().cairo_font_options_create)
#define cairo_font_options_destroy (::player::native::calls().cairo_font_options_destroy)
#define cairo_font_options_set_antialias (::player::native::calls().cairo_font_options_set_antialias)
#define cairo_font_options_set_hint_metrics (::player::native::calls().cairo_font_options_set_hint_metrics)
#define cairo_font_options_set_hint_style (::player::native::calls().cairo_font_options_set_hint_style)
#define cairo_ft_font_face_create_for_ft_face (::player::native::calls().cairo_ft_font_face_create_for_ft_face)
#define cairo_get_matrix (::player::native::calls().cairo_get_matrix)
#define cairo_get_source (::player::native::calls().cairo_get_source)
#define cairo_identity_matrix (::player::native::calls().cairo_identity_matrix)
#define cairo_image_surface_create (::player::native::calls().cairo_image_surface_create)
#define cairo_image_surface_create_from_png (::player::native::calls().cairo_image_surface_create_from_png)
#define cairo_image_surface_create_from_png_stream (::player::native::calls().cairo_image_surface_create_from_png_stream)
#define cairo_image_surface_get_data (::player::native::calls().cairo_image_surface_get_data)
#define cairo_image_surface_get_format (::player::native::calls().cairo_image_surface_get_format)
#define cairo_image_surface_get_height (::player::native::calls().cairo_image_surface_get_height)
#define cairo_image_surface_get_stride (::player::native::calls().cairo_image_surface_get_stride)
#define cairo_image_surface_get_width (::player::native::calls().cairo_image_surface_get_width)
#define cairo_matrix_init (::player::native::calls().cairo_matrix_init)
#define cairo_matrix_multiply (::player::native::calls().cairo_matrix_multiply)
#define cairo_matrix_transform_point (::player::native::calls().cairo_matrix_transform_point)
#define cairo_move_to (::player::native::calls().cairo_move_to)
#define cairo_new_path (::player::native::calls().cairo_new_path)
#define cairo_new_sub_path (::player::native::calls().cairo_new_sub_path)
#define cairo_paint (::player::native::calls().cairo_paint)
#define cairo_paint_with_alpha (::player::native::calls().cairo_paint_with_alpha)
#define cairo_pattern_set_extend (::player::native::calls().cairo_pattern_set_extend)
#define cairo_pattern_set_filter (::player::native::calls().cairo_pattern_set_filter)
#define cairo_rectangle (::player::native::calls().cairo_rectangle)
#define cairo_restore (::player::native::calls().cairo_restore)
#define cairo_save (::player::native::calls().cairo_save)
#define cairo_scale (::player::native::calls().cairo_scale)
#define cairo_select_font_face (::player::native::calls().cairo_select_font_face)
#define cairo_set_font_face (::player::native::calls().cairo_set_font_face)
#define cairo_set_font_options (::player::native::calls().cairo_set_font_options)
#define cairo_set_font_size (::player::native::calls().cairo_set_font_size)
#define cairo_set_line_width (::player::native::calls().cairo_set_line_width)
#define cairo_set_matrix (::player::native::calls().cairo_set_matrix)
#define cairo_set_source_rgb (::player::native::calls().cairo_set_source_rgb)
#define cairo_set_source_rgba (::player::native::calls().cairo_set_source_rgba)
#define cairo_set_source_surface (::player::native::calls().cairo_set_source_surface)
#define cairo_show_text (::player::native::calls().cairo_show_text)
#define cairo_status (::player::native::calls().cairo_status)
#define cairo_status_to_string (::player::native::calls().cairo_status_to_string)
#define cairo_stroke (::player::native::calls().cairo_stroke)
#define cairo_surface_destroy (::player::native::calls().cairo_surface_destroy)
#define cairo_surface_flush (::player::native::calls().cairo_surface_flush)
#define cairo_surface_mark_dirty (::player::native::calls().cairo_surface_mark_dirty)
#define cairo_surface_status (::player::native::calls().cairo_surface_status)
#define cairo_surface_write_to_png (::player::native::calls().cairo_surface_write_to_png)
#define cairo_surface_write_to_png_stream (::player::native::calls().cairo_surface_write_to_png_stream)
#define cairo_text_extents (::player::native::calls().cairo_text_extents)
#define cairo_translate (::player::native::calls().cairo_translate)
// libdeflate
#define libdeflate_alloc_compressor (::player::native::calls().libdeflate_alloc_compressor)
#define libdeflate_crc32 (::player::native::calls().libdeflate_crc32)
#define libdeflate_free_compressor (::player::native::calls().libdeflate_free_compressor)
#define libdeflate_zlib_compress (::player::native::calls().libdeflate_zlib_compress)
#define libdeflate_zlib_compress_bound (::player::native::calls().libdeflate_zlib_compress_bound)
// FreeType
#define FT_Done_Face (::player::native::calls().FT_Done_Face)
#define FT_Init_FreeType (::player::native::calls().FT_Init_FreeType)
#define FT_New_Face (::player::native::calls().FT_New_Face)
// fontconfig
#define FcFini (::player::native::calls().FcFini)
// clang-format on
#endif
