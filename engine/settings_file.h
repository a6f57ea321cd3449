#pragma once
// The text format of the settings file:
//
//   vellumire-settings 1
//   int level 3
//   bool sound false
//   crc32 89abcdef
//
// A header line with the format version, one line per key (type, key, value), and a last line
// with the CRC-32 of every byte before it, so that a truncated or altered file is detected. In a
// key every byte that is a space or a control character, '%' and DEL is written as %XX, so any
// key round-trips and still reads plainly.
#include <map>
#include <string>
#include <string_view>

#include "engine/settings_store.h"

namespace engine {

using SettingsValues = SettingsStore::Values;

std::string encodeSettings(const SettingsValues& values);
// False with a short reason ("checksum mismatch", "line 3: unknown type") for a damaged text.
bool decodeSettings(std::string_view text, SettingsValues* out, std::string* reason);

std::string escapeSettingsKey(std::string_view key);
bool unescapeSettingsKey(std::string_view text, std::string* key);

}  // namespace engine
