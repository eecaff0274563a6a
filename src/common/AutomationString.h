#pragma once
// A text for an automation host: UTF-16 characters after a 32-bit count of their
// bytes, and a terminator after them. A null string (no text at all) differs
// from an empty one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxa {

class AutomationString {
public:
    AutomationString() = default;  // null
    explicit AutomationString(std::u16string_view text);

    bool IsNull() const { return m_block.empty(); }
    // The characters (terminated), or nullptr for a null string.
    const char16_t* Data() const { return IsNull() ? nullptr : m_block.data() + kPrefixUnits; }
    // The count of bytes stored before the characters.
    uint32_t ByteLength() const;
    std::u16string_view Text() const {
        return IsNull() ? std::u16string_view() : std::u16string_view(Data(), Length());
    }
    std::size_t Length() const { return IsNull() ? 0 : m_block.size() - kPrefixUnits - 1; }

private:
    static constexpr std::size_t kPrefixUnits = 2;  // the 32-bit count, in 16-bit units
    std::vector<char16_t> m_block;
};

// From the thread's ANSI code page and from the system's; both are Windows-1251
// here. A null text gives a null string.
void AnsiToBstr(const char* text, AutomationString& out);
AutomationString AnsiToBstrAcp(const char* text);

}  // namespace qxa
