#pragma once
// The replies of the account requests an automation host makes (money,
// depository positions, positions by account, the derivatives firm's money,
// index values): a copy of what was asked, then the reply's records in reply
// order. The library only stores their figures; their meaning is the server's.
#include <array>
#include <cstdint>
#include <vector>

namespace qxa {

// What an account request asks; the caller fields are not sent, only copied.
struct CAccountRequest {
    uint8_t kind = 0;
    uint32_t clientId = 0;
    uint32_t callerValue = 0;
    uint8_t callerByte = 0;
    uint16_t securityId = 65535;

    friend bool operator==(const CAccountRequest&, const CAccountRequest&) = default;
};

inline constexpr uint32_t kAccountListEnd = 0xFFFFFFFF;

struct CMoneyPosRecord {
    uint32_t clientId = 0;  // kAccountListEnd ends the list (and is kept)
    std::array<int64_t, 4> a{};
    std::array<uint16_t, 3> w{};
    std::array<int64_t, 4> b{};  // b1 to b4; the reply sends them as b4, b2, b1, b3

    friend bool operator==(const CMoneyPosRecord&, const CMoneyPosRecord&) = default;
};

struct CDepoPosRecord {
    uint32_t clientId = 0;  // kAccountListEnd ends the list (and is kept)
    uint16_t securityId = 0;
    int32_t first = 0;
    std::array<int64_t, 7> values{};
    int32_t last = 0;

    friend bool operator==(const CDepoPosRecord&, const CDepoPosRecord&) = default;
};

// RQ_POSITIONS asks by three texts of an account; an empty first text asks for all.
struct CPositionsRequest {
    CAccountRequest header;
    std::array<char, 5> first{};   // fix(4)
    std::array<char, 5> second{};  // fix(4)
    std::array<char, 13> third{};  // str(12)
};

struct CPositionsRecord {
    char kind = 0;  // 0 ends the list (and is kept)
    std::array<char, 4> a{};
    std::array<char, 5> b{};
    std::array<char, 13> c{};
    std::array<char, 31> d{};
    std::array<int64_t, 6> values{};

    friend bool operator==(const CPositionsRecord&, const CPositionsRecord&) = default;
};

struct CFirmMoneyRecord {
    std::array<char, 6> code{};  // empty ends the list (and is kept)
    std::array<int64_t, 16> values{};

    friend bool operator==(const CFirmMoneyRecord&, const CFirmMoneyRecord&) = default;
};

// One index, as RQ_INDEX_RTS answers it.
struct CIndexRecord {
    std::array<char, 32> code{};  // empty ends the list (and is not kept)
    std::array<int32_t, 3> first{};
    int64_t wide = 0;  // sent as a 32-bit value
    std::array<int32_t, 5> second{};
    uint8_t last = 0;

    friend bool operator==(const CIndexRecord&, const CIndexRecord&) = default;
};

template <typename Record>
struct CAccountReply {
    CAccountRequest request;
    std::vector<Record> records;
    bool complete = false;  // the index list only: its end record came
};

using CMoneyPos = CAccountReply<CMoneyPosRecord>;
using CDepoPos = CAccountReply<CDepoPosRecord>;
using CPositions = CAccountReply<CPositionsRecord>;
using CFirmMoney = CAccountReply<CFirmMoneyRecord>;
using CIndexValues = CAccountReply<CIndexRecord>;

}  // namespace qxa
