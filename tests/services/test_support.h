#pragma once
// Helpers of the service tests: the shared temporary folders, log capture and recording observer
// (tests/support), by their short names.
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_observer.h"

namespace services_test {

using test_support::LogCapture;
using test_support::LogLine;
using test_support::readFile;
using test_support::RecordingObserver;
using test_support::TempDir;
using test_support::writeFile;

inline bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

}  // namespace services_test
