#pragma once
// The player tests use the shared temporary folders and file helpers.
#include "tests/support/files.h"

namespace player_test {

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

}  // namespace player_test
