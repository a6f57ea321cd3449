#include "player/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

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

bool readTextFile(const std::string& path, const std::string& what, std::string* bytes,
                  std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + what + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[8192];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    // A folder opens but cannot be read: fread fails and sets the error flag.
    const int readErrno = errno;
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + what + path + ": " + std::strerror(readErrno);
        return false;
    }
    *bytes = std::move(text);
    return true;
}

StreamedTextFile::~StreamedTextFile() {
    std::string ignored;
    static_cast<void>(close(&ignored));  // whoever cared has closed it already
}

bool StreamedTextFile::open(const std::string& path, const std::string& what, std::string* error) {
    std::string ignored;
    static_cast<void>(close(&ignored));  // a file still open from before is given up
    path_ = path;
    what_ = what;
    failed_ = false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *error = "cannot write " + what + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool StreamedTextFile::append(std::string_view bytes) {
    if (file_ == nullptr || failed_) {
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0) {
        failed_ = true;
    }
    return !failed_;
}

bool StreamedTextFile::close(std::string* error) {
    if (file_ == nullptr) {
        return true;
    }
    if (std::fflush(file_) != 0) {
        failed_ = true;
    }
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    if (failed_) {
        *error = "cannot write " + what_ + path_;
    }
    return !failed_;
}

}  // namespace player
