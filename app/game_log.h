#pragma once
// The log tags of the game: one for every diagnostic line, and the native init hook's own.
namespace gs {

inline constexpr const char* kLogTag = "vellumire";
inline constexpr const char* kInitLogTag = "main";

}  // namespace gs
