#pragma once
// Scratch directories and log-file reading for the unit tests of the outer surface.
#include "support/LogFiles.h"
#include "support/TempDir.h"

namespace apitest {

namespace fs = std::filesystem;
using namespace testsupport;

}  // namespace apitest
