/*
 * Writes holding and limit records as reply bytes, field by field in a fixed order. The start-up
 * flag word picks groups of fields and is not written here, so a reader must know the same word to
 * find where each field starts. A holding also carries its own part mask, which is written. The
 * first failed write stops the rest and comes back as false. The byte functions for the tests run
 * the same page writers, so their layout cannot drift from the replies.
 */
#include "testserver/HoldingsReplies.h"

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

// Stands where the next record's client id would be, so no record may have client 4294967295,
// which casts to the same -1.
constexpr int32_t kListEnd = -1;

bool All(CSocketStream& s, std::initializer_list<int64_t> values) {
    for (const int64_t v : values) {
        if (!s.WritePacked64(v)) return false;
    }
    return true;
}

// The flagged extras are not one block: two go before the variation margin and three after it.
// With parts 5 and expirationPos -3, the tail is the mask, -3 and the option margin.
bool WriteHolding(CSocketStream& s, uint16_t flags, const HoldingRecord& r) {
    const bool extras = (flags & kStartupFlagExtras) != 0;
    bool ok = s.WritePacked32(static_cast<int32_t>(r.client)) && s.WriteWord(r.security) &&
              All(s, {r.startNet, r.todayBuy, r.todaySell, r.totalNet, r.openBuys, r.openSells});
    if (ok && extras) ok = All(s, {r.extra1, r.extra2});
    ok = ok && s.WritePacked64(r.varMargin);
    if (ok && extras) ok = All(s, {r.extra3, r.extra4}) && s.WritePacked32(r.extra5);
    // The mask goes ahead of the parts it announces, so a reader knows which follow.
    ok = ok && s.WriteByte(r.parts);
    if (ok && (r.parts & kPartExpiration) != 0) {
        ok = s.WritePacked64(r.expirationPos);
        if (ok && r.expirationPos >= 0) ok = s.WritePacked32(r.expirationExtra);
    }
    if (ok && (r.parts & kPartExtra6) != 0) ok = s.WritePacked64(r.extra6);
    if (ok && (r.parts & kPartOptionMargin) != 0) ok = s.WritePacked64(r.optionMargin);
    if (ok && (r.parts & kPartSpot) != 0) ok = All(s, {r.netto, r.sellSpotLimit, r.usedSellSpotLimit, r.kgo});
    return ok;
}

// Flag word 0 leaves the client id alone; flag word 6 gives 22 fields: the id, 4 extras, coverage,
// liquidity and 15 amounts.
bool WriteLimit(CSocketStream& s, uint16_t flags, const LimitRecord& r) {
    bool ok = s.WritePacked32(static_cast<int32_t>(r.client));
    if (ok && (flags & kStartupFlagExtras) != 0) ok = All(s, {r.cbpLimit, r.cbpUsed, r.cbpPlanned, r.fobVarMargin});
    if (ok && (flags & kStartupFlagLimits) != 0) {
        ok = s.WriteWord(r.coverage) && s.WritePacked32(r.liquidity);
        for (const int64_t v : r.amounts) ok = ok && s.WritePacked64(v);
    }
    return ok;
}

}  // namespace

bool WriteHoldingsPage(CSocketStream& out, uint16_t flags, const std::optional<HoldingsMoney>& money,
                       const std::vector<HoldingRecord>& records, bool last) {
    bool ok = true;
    if (money) {
        for (const int64_t v : *money) ok = ok && out.WritePacked64(v);
    }
    for (const HoldingRecord& r : records) ok = ok && WriteHolding(out, flags, r);
    // An empty last page still gets the marker.
    if (ok && last) ok = out.WritePacked32(kListEnd);
    return ok;
}

bool WriteLimitsPage(CSocketStream& out, uint16_t flags, const std::vector<LimitRecord>& records, bool last) {
    bool ok = true;
    for (const LimitRecord& r : records) ok = ok && WriteLimit(out, flags, r);
    if (ok && last) ok = out.WritePacked32(kListEnd);
    return ok;
}

EventBytes HoldingsPageBytes(uint16_t flags, const std::optional<HoldingsMoney>& money,
                             const std::vector<HoldingRecord>& records, bool last) {
    return Written([&](CSocketStream& s) { return WriteHoldingsPage(s, flags, money, records, last); });
}

EventBytes LimitsPageBytes(uint16_t flags, const std::vector<LimitRecord>& records, bool last) {
    return Written([&](CSocketStream& s) { return WriteLimitsPage(s, flags, records, last); });
}

}  // namespace testserver

}  // namespace qxa
