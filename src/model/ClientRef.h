#pragma once
// One entry of the trading-account list: a client, or the union it acts
// through, with the two orders of codes used to keep such entries sorted.
#include <array>
#include <cstdint>
#include <string_view>

#include "model/ClientRecord.h"

namespace qxa {

struct CClientRef {
    uint8_t fromClient = 0;  // 1: built from a client record, 0: from a union or a code
    uint32_t clientId = kNoClient;
    uint32_t unionId = 0;
    std::array<char, 21> code{};

    CClientRef() = default;
    // From a code (a union's, or a client's), a union id and a client id.
    CClientRef(std::string_view code, uint32_t unionId, uint32_t clientId);
    // From the record (null: not from a client, no id, no union, no code).
    static CClientRef FromClient(const CClient* client);

    std::string_view Code() const;
    // The codes without regard to (ASCII) letter case, then byte by byte.
    static bool LessNoCase(const CClientRef& a, const CClientRef& b);
    // The codes byte by byte.
    static bool Less(const CClientRef& a, const CClientRef& b);
};

}  // namespace qxa
