#pragma once
// Market-data events written out byte by byte, and a cache that holds a few
// securities for them: a share (secid 1, boards 1 and 2, primary 1), a future
// (secid 2, board 4) and a market-14 bond quoted with yields (secid 3, board 1).
// Secid 9 is never held.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "cache/Securities.h"
#include "cache/ops/MarketDataOps.h"
#include "tradeclient/EventRun.h"

namespace mdtest {

using evtest::Bytes;
using namespace qxa;

inline constexpr uint16_t kShare = 1;
inline constexpr uint16_t kFuture = 2;
inline constexpr uint16_t kBond = 3;
inline constexpr uint16_t kUnknown = 9;
inline constexpr uint8_t kYieldType = 6;  // a security type quoted with yields

// A packed number: the low four bits of the magnitude, the sign and the count of
// the bytes that follow in the first byte; the rest of the magnitude after it,
// least significant byte first (a 64-bit value of seven bytes takes eight).
inline Bytes P(int64_t v, bool wide = false) {
    const bool negative = v < 0;
    const uint64_t m = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const uint64_t rest = m >> 4;
    uint8_t n = 0;
    while (n < 8 && (rest >> (8 * n)) != 0) ++n;
    uint8_t code = n;
    if (wide && n >= 7) n = 8, code = 7;
    Bytes out{static_cast<uint8_t>(((m & 0xF) << 4) | (negative ? 8 : 0) | code)};
    for (uint8_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(rest >> (8 * i)));
    return out;
}
inline Bytes P64(int64_t v) { return P(v, true); }
inline Bytes W(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }
inline Bytes Z(const char* text) {
    Bytes out(text, text + std::strlen(text));
    out.push_back(0);
    return out;
}
inline Bytes D(double v) {
    Bytes out(8);
    std::memcpy(out.data(), &v, 8);
    return out;
}
inline Bytes J(std::initializer_list<Bytes> parts) { return evtest::Join(parts); }
// An event the loop frames by a 2-byte size.
inline Bytes Sized(uint8_t code, const Bytes& body) { return J({{code}, W(static_cast<uint16_t>(body.size())), body}); }
// One event inside a wrapper.
inline Bytes Wrapped(const Bytes& event) { return J({{95}, W(static_cast<uint16_t>(event.size())), event}); }

inline void FillMarket(CacheStores& s) {
    test::FillLists(s);
    CSecType yields;
    yields.id = kYieldType;
    yields.lastByte = 1;
    s.lists.PutSecType(yields);
    CCandleKind minute;
    minute.id = 1;
    minute.period = 60;
    CCandleKind fifty;
    fifty.id = 2;
    fifty.period = 50;
    s.lists.PutCandleKind(minute);
    s.lists.PutCandleKind(fifty);
    CSecurityData share = test::Record(kShare, 1, "SBER", "Sber", {1, 2});
    CSecurityData future = test::Record(kFuture, 4, "RIZ6", "RTS", {4});
    future.m_bySecType = kKindFuture;
    CSecurityData bond = test::Record(kBond, 14, "BOND", "Bond", {1});
    bond.m_bySecType = kYieldType;
    bond.MutablePits().front().accruedInt = 25;
    PutSecurity(s, share);
    PutSecurity(s, future);
    PutSecurity(s, bond);
}

inline std::unique_ptr<evtest::EventRun> RunMarket(const Bytes& body) {
    return evtest::RunEvents(body,
                             [](evtest::EventRun& r) { r.host.cache.Write([](CacheStores& s) { FillMarket(s); }); });
}

template <typename Prepare>
std::unique_ptr<evtest::EventRun> RunMarket(const Bytes& body, Prepare prepare) {
    return evtest::RunEvents(body, [&](evtest::EventRun& r) {
        r.host.cache.Write([&](CacheStores& s) {
            FillMarket(s);
            prepare(s);
        });
    });
}

// The position of a parameter id's value (FillLists: 1, 4, 5, 6, 7, 14, 15, 24, 35, 54, 55).
inline size_t Column(uint8_t id) {
    const auto& ids = test::kColumnIds;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id) return i;
    return ids.size();
}

}  // namespace mdtest
