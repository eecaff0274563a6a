#pragma once
// A small reference to a client account: its id, its union and its code, with
// the two orders of codes used to keep such references sorted.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/ClientRecord.h"

namespace qxa {

struct CClientRef {
    uint8_t m_present = 0;  // 1: built from a client record
    int32_t m_clientId = -1;
    uint32_t m_unionId = 0;
    std::array<char, 21> m_code{};

    CClientRef() = default;
    // Not present: a reference by code.
    CClientRef(std::string_view code, uint32_t unionId, int32_t clientId);
    // From the record (null: not present, id -1, no union, no code).
    static CClientRef FromClient(const CClient* client);

    std::string_view Code() const;
    // The codes without regard to (ASCII) letter case, then byte by byte.
    static bool LessNoCase(const CClientRef& a, const CClientRef& b);
    // The codes byte by byte.
    static bool Less(const CClientRef& a, const CClientRef& b);
};

}  // namespace qxa
