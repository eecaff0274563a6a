#include "common/NumberText.h"

#include <algorithm>
#include <charconv>

namespace qxa {

void AppendGeneralText(std::string& out, double value, int significant) {
    // The standard defines this form as printf's "%.*g" in the "C" locale. The
    // longest text, "-1.2345678901234567e-308", takes 24 characters.
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                                      std::clamp(significant, 1, kMaxSignificant));
    if (result.ec == std::errc{}) out.append(buf, result.ptr);
}

std::string GeneralText(double value, int significant) {
    std::string text;
    AppendGeneralText(text, value, significant);
    return text;
}

}  // namespace qxa
