/*
 * Collects the names scripts can use from the game's own tables: the asset manifest, the host
 * methods, the saved key constants and the screen classes. The screen class list is passed
 * straight through. The others are built on their first call and kept in function-local statics,
 * so the references handed out stay valid and a later change to a table would not show.
 */
#include "player/catalog.h"

#include <algorithm>

#include "app/admob_helper.h"
#include "app/game_assets.h"
#include "app/game_state.h"
#include "app/screen_row.h"

namespace player {

namespace {

// Copies the manifest names whose kind passes the test, then sorts them byte by byte, so capitals
// come before small letters. A name the manifest held twice would stay twice.
std::vector<std::string> assetNames(bool (*wanted)(engine::AssetKind)) {
    std::vector<std::string> out;
    for (const engine::AssetRow& row : gs::gameManifest()) {
        if (wanted(row.kind)) {
            out.emplace_back(row.name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

const std::vector<std::string>& screenClassNames() {
    return screenClasses();
}

const std::vector<std::string>& hostMethodLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (const HostMethod& m : hostMethods()) {
            out.push_back(m.method + " " + m.signature);
        }
        return out;
    }();
    return lines;
}

const std::vector<std::string>& hostMethodNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const HostMethod& m : hostMethods()) {
            // A method listed with two signatures gives two lines above but one name here, kept at
            // its first place in table order.
            if (std::find(out.begin(), out.end(), m.method) == out.end()) {
                out.push_back(m.method);
            }
        }
        return out;
    }();
    return names;
}

const std::vector<std::string>& savedKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out{gs::kKeyTemp, gs::kKeyTemp2, gs::kKeyChackLockLevel,
                                     gs::kKeySetLanguage};
        for (const char* key : gs::kFirstRunResetKeys) {
            out.emplace_back(key);
        }
        return out;
    }();
    return names;
}

const std::vector<std::string>& soundNames() {
    static const std::vector<std::string> names =
        assetNames([](engine::AssetKind k) { return k == engine::AssetKind::Sound; });
    return names;
}

const std::vector<std::string>& imageNames() {
    static const std::vector<std::string> names = assetNames([](engine::AssetKind k) {
        return k == engine::AssetKind::Image || k == engine::AssetKind::Particle;
    });
    return names;
}

}  // namespace player
