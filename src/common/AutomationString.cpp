/*
 * Builds length-prefixed UTF-16 strings from Windows-1251 text, keeping a null pointer distinct
 * from an empty text.
 */
#include "common/AutomationString.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace qxa {

// The block starts zeroed, which supplies the terminator: "AB" takes 2 + 2 + 1 units and stores a
// count of 4 bytes.
AutomationString::AutomationString(std::u16string_view text) : m_block(kPrefixUnits + text.size() + 1, u'\0') {
    const auto bytes = static_cast<uint32_t>(text.size() * sizeof(char16_t));
    std::memcpy(m_block.data(), &bytes, sizeof bytes);
    std::copy(text.begin(), text.end(), m_block.begin() + kPrefixUnits);
}

uint32_t AutomationString::ByteLength() const {
    // A null string has no count to read.
    if (IsNull()) return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, m_block.data(), sizeof bytes);
    return bytes;
}

void AnsiToBstr(const char* text, AutomationString& out) {
    out = text ? AutomationString(platform::Cp1251ToUtf16(text)) : AutomationString();
}

AutomationString AnsiToBstrAcp(const char* text) {
    AutomationString out;
    AnsiToBstr(text, out);
    return out;
}

}  // namespace qxa
