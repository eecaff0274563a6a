#pragma once
// The start-up status table: what the library's start-up expected and what started.
#include <array>
#include <cstdint>

namespace qxa {

class InitStatusTable {
public:
    // Flag bits of an entry.
    static constexpr uint32_t kWritten = 1, kExpected = 2, kStarted = 4, kConditional = 8, kConditionHolds = 16;

    // Entries 0 to 8 are addressable; any other index changes nothing and the
    // operation answers false, 0 or -1.
    bool Set(int index, uint32_t flags, int32_t value);
    bool SetFlags(int index, uint32_t bits);
    bool ClearFlags(int index, uint32_t bits);
    bool SetValue(int index, int32_t value);
    uint32_t GetFlags(int index) const;
    int32_t GetValue(int index) const;
    bool IsReady(int index) const;
    bool AnyReady(int index) const;
    int32_t HighestIndex() const { return m_highestIndex; }

private:
    struct Entry {
        uint32_t flags = 0;
        int32_t value = -1;
    };
    static bool Addressable(int index) { return index >= 0 && index <= 8; }
    static bool Usable(const Entry& e);
    void Raise(int index) {
        if (m_highestIndex < index) m_highestIndex = index;
    }

    std::array<Entry, 32> m_entries{};
    int32_t m_highestIndex = -1;
};

}  // namespace qxa
