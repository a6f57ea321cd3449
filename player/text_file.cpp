#include "player/text_file.h"

#include <fstream>

namespace player {

bool writeTextFile(const std::string& path, const std::string& bytes, const std::string& what,
                   std::string* error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
    }
    if (!file) {
        if (error != nullptr) {
            *error = "cannot write " + what + path;
        }
        return false;
    }
    return true;
}

}  // namespace player
