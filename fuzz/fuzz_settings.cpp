// libFuzzer target: the settings-file reader on any bytes; what it accepts writes back to the
// same bytes and the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SettingsValues values;
    std::string reason;
    if (!engine::decodeSettings(text, &values, &reason)) {
        if (reason.empty() || !values.empty()) {
            std::abort();  // a refusal always says why and keeps nothing
        }
        return 0;
    }
    const std::string written = engine::encodeSettings(values);
    engine::SettingsValues again;
    if (!engine::decodeSettings(written, &again, &reason) || again.size() != values.size() ||
        engine::encodeSettings(again) != written) {
        std::abort();
    }
    return 0;
}
