// Command text from the client: the parser, the depth guard and the password
// masking must survive any bytes, and masking what is already masked changes nothing.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "api/CommandRegistry.h"
#include "common/PasswordMask.h"

using namespace qxa;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string masked = text;
    MaskPasswords(masked);
    std::string again = masked;
    MaskPasswords(again);
    if (again != masked) std::abort();

    try {
        ParsedCommand parsed = ParseCommand(text);
        if (!parsed.element) std::abort();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
