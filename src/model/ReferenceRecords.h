#pragma once
// The records of the server's reference lists as the cache keeps them and the
// change batch carries them. Fields are in wire order; texts are NUL-terminated
// and sized for the longest text the server sends plus the terminator.
#include <array>
#include <cstdint>
#include <vector>

namespace qxa {

inline constexpr uint8_t kNoMarket = 255;  // end marker of the list, empty slot in the cache
inline constexpr uint8_t kNoBoardType = 255;
inline constexpr uint16_t kNoBoard = 65535;
inline constexpr uint8_t kNoSecType = 255;
inline constexpr uint8_t kNoCandleKind = 255;

struct CMarket {
    uint8_t id = kNoMarket;
    std::array<char, 11> code{};  // short name
    std::array<char, 25> name{};  // full name
    uint8_t pipeFlag = 0;         // tested for markets whose pipe status changed
    uint8_t keyColumn = 0;        // parameter column that identifies the market's securities
    uint8_t thirdByte = 0;        // kept as read
    uint8_t currency = 0;         // money id of the market's default currency, 0 for none

    // What an unused slot of the market list holds: no market and no key column.
    static CMarket Empty() {
        CMarket m;
        m.keyColumn = 255;
        return m;
    }
};

struct CBoardType {
    uint8_t id = kNoBoardType;
    std::array<char, 33> name{};
    std::array<char, 9> code{};
    uint8_t flag = 0;
};

struct CBoard {
    uint16_t id = kNoBoard;
    uint8_t market = 0;
    std::array<char, 8> code{};
    std::array<char, 31> name{};
    uint16_t kindBits = 0;  // the kinds of transactions the board takes
    uint8_t kind = 0;
    std::array<char, 9> secondCode{};
    uint8_t flag = 0;       // the first of the two flag bytes
    uint8_t boardType = 0;  // the second: the board's type
};

struct CSecType {
    uint8_t id = kNoSecType;
    std::array<char, 11> code{};
    std::array<char, 25> name{};
    uint8_t orderOptions = 0;  // the base of each security's order-option bits
    int8_t flag = 0;           // the signed value the order code reads
    uint8_t lastByte = 0;      // bit values 1 and 2 are read
};

struct CCandleKind {
    uint8_t id = kNoCandleKind;
    std::array<char, 13> name{};
    int32_t period = 0;  // seconds
    int32_t shift = 0;   // seconds added before aligning to the period
};

struct CSymbolColumn {
    uint8_t id = 0;  // parameter id; 241 and above are the library's own columns
    uint8_t format = 0;
    std::array<char, 33> caption{};
    std::array<char, 17> shortName{};
    uint8_t starred = 0;
};

// A settlement code as RQ_GET_SETTLECODE and RQ_GET_SEC_SETTLECODE read it.
struct CSettleCodeRecord {
    char marker = 0;  // 0 ends a reply's list
    std::array<char, 12> code{};
    std::array<char, 31> name{};  // RQ_GET_SETTLECODE only
    int32_t first = 0;
    int32_t second = 0;  // stored as the sum of the two values the reply sends

    friend bool operator==(const CSettleCodeRecord&, const CSettleCodeRecord&) = default;
};

// The settlement codes of one security on one board.
struct CSecSettleCodes {
    uint16_t securityId = 0;
    uint16_t boardId = 0;
    std::vector<CSettleCodeRecord> codes;
};

// One routing scheme of a routing group.
struct CRoutingScheme {
    uint8_t id = 0;
    std::array<char, 13> text{};
    std::array<uint8_t, 31> rest{};
};

}  // namespace qxa
