// Events 6 and 94: the values of a board's parameter columns and a security's
// parameters, stored in the cache and recorded in the poll's batch.
#include "tradeclient/events/StatisticsEvents.h"

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/rates/RateOps.h"
#include "cache/stores/TSCache.h"
#include "model/Pit.h"
#include "risk/OptionMath.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Parameter ids, which are also bit numbers in a statistics line's mask: bit 54 announces the buy
// deposit. The masks of ReadSecParam number their bits differently.
constexpr uint8_t kVolatility = 24;
constexpr uint8_t kUnderlying = 35;
constexpr uint8_t kBuyDepositId = 54;
constexpr uint8_t kSellDepositId = 55;
constexpr size_t kMaskBits = 64;

constexpr const char* kStatLabel = "STATLINE: incorrect buffer";
constexpr const char* kParamLabel = "ReadSecParam: return incorrect buffer";

// The columns a statistics line is stored by, taken once per event.
struct ColumnFacts {
    uint32_t count = 0;
    std::vector<CCandleKind> kinds;
    std::array<int32_t, kMaskBits> position{};  // of each parameter id a mask bit names; -1 none
};

// Count, kinds and positions are taken in one Read, so that they describe the same set of columns.
ColumnFacts TakeColumns(CTSCache& cache) {
    return cache.Read([](const CacheStores& s) {
        ColumnFacts f;
        f.count = static_cast<uint32_t>(s.lists.GetSymbolColumnCount(true));
        f.kinds = s.lists.CandleKinds();
        for (size_t id = 0; id < kMaskBits; ++id)
            f.position[id] = s.lists.GetSymbolColumnIndex(static_cast<uint8_t>(id));
        return f;
    });
}

// A list of another length holds no value of this poll's columns.
void FitValues(std::vector<int32_t>& values, uint32_t count) {
    // A list of the right length keeps its values, so a line with few bits set changes just those.
    // If the columns grow from 40 to 41, all 41 entries start again as kNoValue.
    if (values.size() != count) values.assign(count, kNoValue);
}

// The same packing as the notices of ReadSecAttribute: id in the low 16 bits, then code, then
// value in the top 8.
uint32_t SecNotice(uint16_t secid, uint8_t code, uint8_t value) {
    return uint32_t{secid} | uint32_t{code} << 16 | uint32_t{value} << 24;
}

// Values are written straight into the batch's copy for this security and board, and the whole
// list then goes to the cache, including entries the copy already held.
void ReadStatLine(CEventContext& c) {
    const ColumnFacts columns = TakeColumns(c.host.Cache());
    uint16_t secid = 0;
    uint16_t board = 0;
    int64_t mask = 0;
    if (!c.stream.ReadWord(secid) || !c.stream.ReadWord(board) || !c.stream.ReadPacked64(mask)) c.Fail(kStatLabel);
    CSymbolData* copy = c.batch.MarketEntry(secid, board, columns.count, columns.kinds);
    // A board id that names no board has no copy: its values serve the cache only.
    std::vector<int32_t> scratch;
    std::vector<int32_t>& values = copy ? copy->m_values : scratch;
    FitValues(values, columns.count);
    bool recompute = false;
    std::optional<int32_t> buyDeposit;
    std::optional<int32_t> sellDeposit;
    std::string dropped;
    // The event has no size: every set bit's value is read, or the values of
    // the high bits would be taken for the next events.
    auto bits = static_cast<uint64_t>(mask);
    // The mask is unsigned here so that the shift brings in zeros and the loop ends even with bit
    // 63 set. Mask 0x5 reads two values, for ids 0 and 2, and stops after id 2; id stays below 64,
    // inside the position array.
    for (size_t id = 0; bits != 0; ++id, bits >>= 1) {
        if ((bits & 1) == 0) continue;
        int32_t value = 0;
        if (!c.stream.ReadPacked32(value)) c.Fail(kStatLabel);
        const int32_t p = columns.position[id];
        // The value has been read by now, so the stream stays in step. The continue also passes
        // over the checks below: a deposit or volatility without a column triggers neither a
        // deposit update nor a new rate.
        if (p < 0 || static_cast<size_t>(p) >= values.size()) {
            dropped += " " + std::to_string(id);
            continue;
        }
        values[static_cast<size_t>(p)] = value;
        // The volatility and the underlying are the inputs whose arrival asks for a new option
        // value.
        if (id == kVolatility || id == kUnderlying) recompute = true;
        if (id == kBuyDepositId) buyDeposit = value;
        if (id == kSellDepositId) sellDeposit = value;
    }
    if (!dropped.empty()) c.host.LogLine() << "STATLINE: no column for parameter" << dropped << ", value dropped";
    // Starts as kNoValue, so that the test after the Write can tell whether UpdateSecParams gave a
    // rate.
    uint32_t newRate = static_cast<uint32_t>(kNoValue);
    const int32_t direction = c.host.Cache().Write([&](CacheStores& s) {
        const int32_t d = UpdateSecParams(s, secid, values, board, recompute ? BlackOptionValue : nullptr, &newRate);
        // A deposit that did not come is passed as -1. A buy deposit of 1500 alone gives the pair
        // 1500 and -1; if neither is 0 or more, the stored deposits are left alone.
        if ((buyDeposit || sellDeposit) && (buyDeposit.value_or(-1) >= 0 || sellDeposit.value_or(-1) >= 0)) {
            s.securities.SetSecurityGO(secid, CSecurityStore::kAttrGo, buyDeposit.value_or(-1),
                                       sellDeposit.value_or(-1));
        }
        return d;
    });
    // Other results leave the direction the copy already had.
    if ((direction == 1 || direction == -1) && copy) copy->m_keyDirection = direction;
    // The notice carries 0 and not the rate itself.
    if (recompute && newRate != static_cast<uint32_t>(kNoValue))
        c.batch.m_SecNotices.push_back(SecNotice(secid, CSecurityStore::kAttrRate, 0));
}

// What R_SEC_PARAM needs of its security.
struct ParamSecurity {
    // Copied out of the cache in one Read, so that the event can be read from the stream
    // afterwards without holding a pointer to the security. kBoardNone and -1 stand for a board or
    // a column that is not there.
    uint8_t kind = 0;
    uint16_t primary = kBoardNone;
    uint16_t firstBoard = kBoardNone;
    int32_t firstBoardQuotations = 0;
    uint32_t columns = 0;
    std::vector<CCandleKind> kinds;
    int32_t buyDepositPosition = -1;
    int32_t sellDepositPosition = -1;
};

// A future's deposits also go into its first board's parameter table while
// that board's quotations are subscribed.
void PutLiveDeposits(CEventContext& c, const ParamSecurity& security, const CSecParamChange& change) {
    try {
        CSymbolData* copy = c.batch.MarketEntry(change.secid, security.firstBoard, security.columns, security.kinds);
        if (!copy) {
            const std::string text =
                "ReadSecParam: statline pointer is null (board='" + std::to_string(security.firstBoard) + "')";
            // Unlike ReadStatLine, which goes on with a scratch list, a missing copy fails the
            // poll here.
            c.Fail(text.c_str());
        }
        std::vector<int32_t>& values = copy->m_values;
        FitValues(values, security.columns);
        // Ignores a deposit whose column does not exist or lies beyond the list.
        auto put = [&values](int32_t position, int32_t value) {
            if (position >= 0 && static_cast<size_t>(position) < values.size())
                values[static_cast<size_t>(position)] = value;
        };
        // Tests the mask, so a deposit that did not arrive leaves the table's earlier value.
        if (change.mask & CSecParamChange::kBuyDeposit) put(security.buyDepositPosition, change.deposit1);
        if (change.mask & CSecParamChange::kSellDeposit) put(security.sellDepositPosition, change.deposit2);
        c.host.Cache().Write([&](CacheStores& s) {
            // No option function and no place for a rate are passed: deposits alone do not ask for
            // a new option value.
            return UpdateSecParams(s, change.secid, values, security.firstBoard, nullptr, nullptr);
        });
    } catch (const std::exception&) {
        // Logs where the failure passed and throws it on, so the poll still fails.
        c.host.LogLine() << "CTSClient::ReadSecParam exception.";
        throw;
    }
}

}  // namespace

void ReadOneStatLine(CEventContext& c) {
    try {
        ReadStatLine(c);
    } catch (const std::exception&) {
        c.host.LogLine() << "CTSClient::ReadOneStatLine exception.";
        throw;
    }
}

// The first eight mask bits are read together and then stored in one Write; the later groups are
// read and stored one by one. A failure in the first part therefore stores nothing, while one in a
// later group leaves the earlier ones stored.
void ReadSecParam(CEventContext& c) {
    CSecParamChange change;
    int64_t mask = 0;
    if (!c.stream.ReadWord(change.secid) || !c.stream.ReadPacked64(mask)) c.Fail(kParamLabel);
    change.mask = static_cast<uint64_t>(mask);
    const std::optional<ParamSecurity> held = c.host.Cache().Read([&](const CacheStores& s) {
        std::optional<ParamSecurity> out;
        const CSecurity* security = s.securities.Get(change.secid);
        if (!security) return out;
        out.emplace();
        out->kind = security->m_bySecType;
        out->primary = security->GetPrimaryBoardId();
        if (!security->Pits().empty()) {
            out->firstBoard = security->Pits().front().m_BoardID;
            out->firstBoardQuotations = security->GetQuotationsCount(out->firstBoard);
        }
        out->columns = static_cast<uint32_t>(s.lists.GetSymbolColumnCount(true));
        out->kinds = s.lists.CandleKinds();
        out->buyDepositPosition = s.lists.GetSymbolColumnIndex(kBuyDepositId);
        out->sellDepositPosition = s.lists.GetSymbolColumnIndex(kSellDepositId);
        return out;
    });
    // The loop steps over the rest of the event.
    if (!held || change.mask == 0) return;
    const uint64_t m = change.mask;
    // The primary board stands unless bit 0x8 is set, which brings a board of its own along with
    // the point cost.
    change.board = held->primary;
    int32_t deposit3 = 0, minPrice = 0, maxPrice = 0, prevClose = 0;
    uint16_t baseCoefficient = 0;
    // Fields come in bit order and a clear bit takes no bytes: mask 0x9 reads deposit1, then a
    // board and its point cost. The chain stops at the first failed read, so the order of the
    // terms must stay that of the stream.
    if (((m & 0x1) && !c.stream.ReadPacked32(change.deposit1)) ||
        ((m & 0x2) && !c.stream.ReadPacked32(change.deposit2)) || ((m & 0x4) && !c.stream.ReadPacked32(deposit3)) ||
        ((m & 0x8) && (!c.stream.ReadWord(change.board) || !c.stream.ReadDouble(change.pointCost))) ||
        ((m & 0x10) && !c.stream.ReadPacked32(minPrice)) || ((m & 0x20) && !c.stream.ReadPacked32(maxPrice)) ||
        ((m & 0x40) && !c.stream.ReadPacked32(prevClose)) || ((m & 0x80) && !c.stream.ReadWord(baseCoefficient)))
        c.Fail(kParamLabel);
    change.deposit3 = static_cast<uint32_t>(deposit3);
    change.minPrice = minPrice;
    change.maxPrice = maxPrice;
    const uint16_t secid = change.secid;
    // Goes along with the values so that the setters can see which of them the event brought.
    const auto lowByte = static_cast<uint8_t>(m & 0xFF);
    c.host.Cache().Write([&](CacheStores& s) {
        if (m & (0x1 | 0x2 | 0x4 | 0x80))
            s.securities.SetSecBoardParams(secid, lowByte, change.deposit1, change.deposit2, change.deposit3,
                                           baseCoefficient);
        if (m & 0x8) s.securities.SetSecBoardDouble(secid, change.board, change.pointCost);
        if (m & (0x10 | 0x20))
            s.securities.SetSecBoardValue(secid, lowByte, static_cast<uint32_t>(minPrice),
                                          static_cast<uint32_t>(maxPrice));
        if (m & 0x40) s.securities.UpdateSecClose(secid, static_cast<uint32_t>(prevClose));
    });
    // Later groups: read only while the event has bytes left, each applied at once.
    auto more = [&c] { return c.stream.InBlock(true); };
    // A set bit with no bytes left is passed over without failing; a group that has begun but is
    // cut short fails the poll.
    if ((m & 0x100) && more()) {
        double rate = 0;
        if (!c.stream.ReadDouble(rate)) c.Fail("ReadSecParam: return incorrect buffer 2");
        c.host.Cache().Write([&](CacheStores& s) { SetSecurityRate(s, secid, rate); });
    }
    if ((m & 0x200) && more()) {
        double rate = 0;
        if (!c.stream.ReadDouble(rate)) c.Fail("ReadSecParam: return incorrect buffer 3");
        c.host.Cache().Write([&](CacheStores& s) { SetSecurityRate2(s, secid, rate); });
    }
    // Two bytes under one bit; both are read before either attribute is stored.
    if ((m & 0x400) && more()) {
        uint8_t first = 0, second = 0;
        if (!c.stream.ReadByte(first) || !c.stream.ReadByte(second)) c.Fail("ReadSecParam: return incorrect buffer 3");
        c.host.Cache().Write([&](CacheStores& s) {
            SetSecAttribute(s, secid, CSecurityStore::kAttrCollateral, first);
            SetSecAttribute(s, secid, CSecurityStore::kAttrObligation, second);
        });
    }
    if ((m & 0x800) && more()) {
        uint8_t flag = 0;
        if (!c.stream.ReadByte(flag)) c.Fail("ReadSecParam: return incorrect buffer 4");
        c.host.Cache().Write([&](CacheStores& s) { SetSecStatus(s, secid, CSecurityStore::kStatusShortParam, flag); });
    }
    if ((m & 0x1000) && more()) {
        uint8_t flag = 0;
        if (!c.stream.ReadByte(flag)) c.Fail("ReadSecParam: return incorrect buffer 5");
        c.host.Cache().Write([&](CacheStores& s) { SetSecStatus(s, secid, CSecurityStore::kStatusMarginParam, flag); });
    }
    // Deposits, point cost and price limits are reported to the client; the close, the coefficient
    // and the later groups are not by themselves. Mask 0x140 adds nothing, mask 0x48 adds the
    // change.
    if (m & 0x3F) c.batch.m_SecParams.push_back(change);
    // Comes after the Writes above, so the security has its new deposits before its board's table.
    // With mask 0x8 alone no deposit is put, yet the table's values are still handed to the cache.
    if (held->kind == kKindFuture && (m & (0x1 | 0x2 | 0x8)) && held->firstBoard != kBoardNone &&
        held->firstBoardQuotations > 0)
        PutLiveDeposits(c, *held, change);
}

}  // namespace qxa
