#pragma once
// The trade client's client record and the records that go with it: the update
// of some of its fields, the union record, and the two flat client-list records.
// Texts are NUL-terminated arrays sized for the longest text plus the terminator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxa {

inline constexpr uint32_t kNoClient = 0xFFFFFFFFu;
// The longest client code; a longer text names no client.
inline constexpr std::size_t kClientCodeMax = 12;
inline constexpr std::size_t kUnionCodeMax = 20;
// The client kind of multi-currency (mct) clients, whose margin the cache keeps.
inline constexpr uint8_t kClientKindMct = 4;

struct CClient {
    uint32_t m_id = kNoClient;
    std::array<char, 13> m_code{};
    std::array<char, 33> m_name{};  // the second code
    uint8_t m_tradingFlag = 0;      // 0: no trading rights
    uint8_t m_kind = 0;             // 0 spot, 1 risk, 2 leverage, 3 margin_level, 4 mct
    uint8_t m_secondFlag = 0;       // 0 or 2
    uint8_t m_accountType = 0;      // 2: position events not stored; 3: special positions
    uint8_t m_moneyId = 0;          // 1..8
    uint16_t m_marginPercent = 0;
    uint8_t m_category = 0;  // 0 none
    uint8_t m_market = 0;    // 0..15, 255 any
    std::array<char, 8> m_derivativesAccount{};
    uint32_t m_unionId = 0;  // 0 none
    std::array<char, 16> m_classFilter{};
    uint8_t m_routingScheme = 0;

    std::string_view Code() const;
    std::string_view Name() const;
    std::string_view ClassFilter() const;
    bool HasDerivativesAccount() const { return m_derivativesAccount[0] != 0; }
    // The client's market; with `reported`, market 5 is given as 4.
    uint8_t GetMarket(bool reported) const;
    uint8_t GetMoneyId() const { return m_moneyId; }
    // The bits of the markets the client trades on: its own market, market 4 for
    // one of market 5, markets 4 and 5 for one of market 1 with a derivatives account.
    uint32_t GetMarketBits() const;
    bool IsSecurityAllowed(uint8_t secMarket, uint8_t secKind, char classLetter) const;
};

// Mask bits of a client update and the fields they carry.
inline constexpr uint32_t kClientName = 0x1;
inline constexpr uint32_t kClientFlags = 0x2;  // trading flag and second flag
inline constexpr uint32_t kClientMarket = 0x4;
inline constexpr uint32_t kClientDerivatives = 0x8;
inline constexpr uint32_t kClientUnion = 0x10;
inline constexpr uint32_t kClientKind = 0x1000;
inline constexpr uint32_t kClientMoney = 0x2000;
inline constexpr uint32_t kClientMargin = 0x4000;  // the margin percent; changes nothing shown
inline constexpr uint32_t kClientCategory = 0x8000;

struct CClientUpdate {
    CClient client;
    uint32_t mask = 0;
};

struct CUnionRecord {
    std::array<char, 21> code{};
    std::array<char, 33> name{};
    uint8_t category = 0;  // 0 none

    std::string_view Code() const;
    std::string_view Name() const;
};

// The flat client-list records of the automation interface.
struct CClientInfo {
    std::array<char, 13> code{};
    std::array<char, 33> name{};
    uint8_t tradingFlag = 0;
    uint8_t kind = 0;
    uint8_t accountType = 0;
    uint8_t moneyId = 0;
    std::array<uint16_t, 5> reserved{};
    uint32_t marketBits = 0;
    std::array<char, 21> unionCode{};
    std::array<char, 33> unionName{};
    std::array<char, 5> moneyCode{};
    uint8_t routingScheme = 0;
};

struct CClientInfoShort {
    std::array<char, 13> code{};
    uint8_t tradingFlag = 0;
    uint8_t kind = 0;
    uint32_t marketBits = 0;
    std::array<char, 21> unionCode{};
    std::array<char, 5> moneyCode{};
    uint8_t routingScheme = 0;
};

}  // namespace qxa
