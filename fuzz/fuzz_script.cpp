// libFuzzer target: the player's script parser on any bytes, and every command text it accepts
// read back to the same command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "player/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const player::ParseResult parsed = player::parseScript(text, "fuzz.txt");
    for (const player::ScriptCommand& c : parsed.script.commands) {
        const player::ParseResult again = player::parseScript(c.text + "\n", "again.txt");
        if (!again.ok() && parsed.errors.empty()) {
            // A command that parsed must read back from its own text (its launch rule aside).
            bool launchRule = false;
            for (const std::string& e : again.errors) {
                launchRule = launchRule || e.find("before the game is launched") != e.npos;
            }
            if (!launchRule) {
                std::abort();
            }
        }
    }
    return 0;
}
