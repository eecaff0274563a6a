#pragma once
// Writing the two key files into the key directory (and a subdirectory of it,
// made when missing). A save that fails leaves no file it wrote and no empty
// subdirectory behind.
#include <cstdint>

#include "crypto/KeyFiles.h"

namespace qxa {

namespace csp {

// 0, or the system error of the step that failed; `step` names it
// ("CreateSubdir", "exchange.dat", "exchange.hdr").
uint32_t SaveKeyFiles(const char* keyDirectory, const char* subdirectory, const KeyFileImage& files, const char*& step);

}  // namespace csp

}  // namespace qxa
