#include "tradeclient/events/StopEvents.h"

#include <array>
#include <optional>
#include <string>

#include "cache/events/MainData.h"
#include "cache/ops/OrderOps.h"
#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "model/TradeCodes.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/OrderBodyReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kStopLabel = "ReadOneStop: return incorrect buffer";
constexpr const char* kStopBodyLabel = "ReadOneStop: return incorrect buffer (3)";

constexpr uint32_t kUserMax = 12;
constexpr uint32_t kBrokerRefMax = 20;
constexpr uint32_t kResultTextMax = 512;
constexpr const char* kEmptyMessage = "Empty message";

// Bits of the body's mask, in the order their fields follow.
constexpr uint32_t kStatus = 1u << 0;
constexpr uint32_t kExtremum = 1u << 1;
constexpr uint32_t kLevel = 1u << 2;
constexpr uint32_t kWithdrawTime = 1u << 3;
constexpr uint32_t kCanceller = 1u << 4;
constexpr uint32_t kActiveOrderNo = 1u << 5;
constexpr uint32_t kAllTradeNo = 1u << 6;
constexpr uint32_t kStatusDetails = 1u << 7;
constexpr uint32_t kSecurity = 1u << 8;
constexpr uint32_t kBoard = 1u << 9;
constexpr uint32_t kClient = 1u << 10;
constexpr uint32_t kSide = 1u << 11;
constexpr uint32_t kOptions = 1u << 12;
constexpr uint32_t kValidBefore = 1u << 13;
constexpr uint32_t kAuthor = 1u << 14;
constexpr uint32_t kAcceptTime = 1u << 15;
constexpr uint32_t kLinkedOrderNo = 1u << 16;
constexpr uint32_t kSlOrderPrice = 1u << 17;
constexpr uint32_t kSlActivationPrice = 1u << 18;
constexpr uint32_t kSlGuardTime = 1u << 19;
constexpr uint32_t kSlQuantity = 1u << 20;
constexpr uint32_t kSlBrokerRef = 1u << 21;
constexpr uint32_t kTpCorrection = 1u << 22;
constexpr uint32_t kTpGuardSpread = 1u << 23;
constexpr uint32_t kTpActivationPrice = 1u << 24;
constexpr uint32_t kTpGuardTime = 1u << 25;
constexpr uint32_t kTpQuantity = 1u << 26;
constexpr uint32_t kTpBrokerRef = 1u << 27;
constexpr uint32_t kExpDate = 1u << 28;
constexpr uint32_t kFigure29 = 1u << 29;
constexpr uint32_t kRouting = 1u << 30;

// What a body must announce to make a stop order of its own: without any of
// them the record would be a stop order of no state, security, board, client,
// side or parts.
constexpr uint32_t kWholeStop = kStatus | kSecurity | kBoard | kClient | kSide | kOptions;

// Bits of the option word.
constexpr uint16_t kOptSlPresent = 1;
constexpr uint16_t kOptSlByMarket = 2;
constexpr uint16_t kOptSlPercent = 4;
constexpr uint16_t kOptSlUseCredit = 8;
constexpr uint16_t kOptTpPresent = 16;
constexpr uint16_t kOptTpByMarket = 32;
constexpr uint16_t kOptTpPercent = 64;
constexpr uint16_t kOptTpUseCredit = 128;
constexpr uint16_t kOptTpCorrectionPercent = 256;
constexpr uint16_t kOptTpSpreadPercent = 512;
constexpr uint16_t kOptFlag1024 = 1024;

bool IsStopStatus(uint8_t status) { return (status >= 1 && status <= 9) || (status >= 15 && status <= 23); }

// The state class of a stop status: 8 watching, 1 under way, 2 executed, 4 done.
uint8_t StopStateClass(uint8_t status) {
    switch (status) {
        case 1:
        case 15: return 8;
        case 16:
        case 18:
        case 19:
        case 21:
        case 22:
        case 23: return 1;
        case 17:
        case 20: return 2;
        default: return 4;
    }
}

uint8_t Bit(uint16_t word, uint16_t bit) { return (word & bit) != 0 ? 1 : 0; }

void ApplyOptions(uint16_t w, CStopBody& b) {
    b.slPresent = Bit(w, kOptSlPresent);
    b.slByMarket = Bit(w, kOptSlByMarket);
    b.slQuantityInLots = Bit(w, kOptSlPercent) ^ 1;
    b.slUseCredit = Bit(w, kOptSlUseCredit);
    b.tpPresent = Bit(w, kOptTpPresent);
    b.tpByMarket = Bit(w, kOptTpByMarket);
    b.tpQuantityInLots = Bit(w, kOptTpPercent) ^ 1;
    b.tpUseCredit = Bit(w, kOptTpUseCredit);
    b.tpCorrectionFlag = Bit(w, kOptTpCorrectionPercent) ^ 1;
    b.tpGuardSpreadFlag = Bit(w, kOptTpSpreadPercent) ^ 1;
}

template <size_t N>
bool ReadUser(CSocketStream& s, std::array<char, N>& field) {
    static_assert(N == kUserMax + 1);
    return s.ReadString(kUserMax, field.data());
}

bool ReadText(CSocketStream& s, uint32_t max, std::string& field) {
    std::array<char, kResultTextMax + 1> text{};
    if (!s.ReadString(max, text.data())) return false;
    field = text.data();
    return true;
}

// The figure of bit 29 has no place in the record; it is read to stay in step.
bool SkipPacked(CSocketStream& s) {
    int32_t figure = 0;
    return s.ReadPacked32(figure);
}

// Bit 128: with status 4 the denial reason and its figures, with status 6 the
// rejection text. A shortfall here fails the poll with its own label.
void ReadStatusDetails(CEventContext& c, const OrderBodyFacts& facts, CTradeStop& stop) {
    CSocketStream& s = c.stream;
    if (stop.status == OS_DENIED) {
        if (!s.ReadByte(stop.resultCode)) c.Fail("ReadStopBody:OS_DENIED return incorrect buffer");
        // The subbroker and the two figures have no place in the record.
        uint8_t subbroker = 0;
        int64_t first = 0, second = 0;
        std::string text;
        if (!GetResume(s, stop.resultCode, &subbroker, facts.subbrokers, first, second, &text, true))
            c.Fail("ReadStopBody:OS_DENIED GetResume return incorrect buffer");
        stop.result = std::move(text);
        if (stop.resultCode == RSM_SPECIAL && stop.result.empty()) {
            c.host.LogLine() << "Warning! Stop #" << stop.transactionId << " SS_DENIED: RSM_SPECIAL - Empty message.";
            stop.result = kEmptyMessage;
        }
    } else if (stop.status == OS_REJECTED) {
        if (!ReadText(s, kResultTextMax, stop.result)) c.Fail("ReadStopBody:OS_REJECTED return incorrect buffer");
    }
}

// The body into the record: fields the mask does not announce keep what the
// record held. False on a missing or invalid field outside the status details.
bool ReadStopBody(CEventContext& c, const OrderBodyFacts& facts, CTradeStop& stop, uint32_t& mask) {
    CSocketStream& s = c.stream;
    CStopBody& b = stop.body;
    stop.kind = kKindStop;
    int32_t wireMask = 0;
    if (!s.ReadPacked32(wireMask)) return false;
    mask = static_cast<uint32_t>(wireMask);
    const auto has = [mask](uint32_t bit) { return (mask & bit) != 0; };

    if (has(kStatus) && (!s.ReadByte(stop.status) || !IsStopStatus(stop.status))) return false;
    if ((has(kExtremum) && !s.ReadPacked32(stop.extremum)) || (has(kLevel) && !s.ReadPacked32(stop.level)) ||
        (has(kWithdrawTime) && !s.ReadPacked32(stop.withdrawTime)) ||
        (has(kCanceller) && !ReadUser(s, stop.canceller)) ||
        (has(kActiveOrderNo) && !s.ReadPacked64(stop.activeOrderNo)) ||
        (has(kAllTradeNo) && !s.ReadPacked64(stop.allTradeNo)))
        return false;
    if (has(kStatusDetails)) ReadStatusDetails(c, facts, stop);
    if ((has(kSecurity) && !s.ReadWord(b.secId)) || (has(kBoard) && !s.ReadWord(b.boardId)) ||
        (has(kClient) && !s.ReadPacked32(b.client)))
        return false;
    if (has(kSide) && (!s.ReadChar(b.buySell) || (b.buySell != 'B' && b.buySell != 'S'))) return false;
    uint16_t options = 0;
    if (has(kOptions) && !s.ReadWord(options)) return false;
    if ((has(kValidBefore) && !s.ReadPacked32(b.validBefore)) || (has(kAuthor) && !ReadUser(s, stop.author)) ||
        (has(kAcceptTime) && !s.ReadPacked32(stop.acceptTime)) ||
        (has(kLinkedOrderNo) && !s.ReadPacked64(b.linkedOrderNo)) ||
        (has(kSlOrderPrice) && !s.ReadPacked32(b.slOrderPrice)) ||
        (has(kSlActivationPrice) && !s.ReadPacked32(b.slActivationPrice)) ||
        (has(kSlGuardTime) && !s.ReadPacked32(b.slGuardTime)) || (has(kSlQuantity) && !s.ReadPacked32(b.slQuantity)) ||
        (has(kSlBrokerRef) && !ReadText(s, kBrokerRefMax, b.slBrokerRef)) ||
        (has(kTpCorrection) && !s.ReadPacked32(b.tpCorrection)) ||
        (has(kTpGuardSpread) && !s.ReadPacked32(b.tpGuardSpread)) ||
        (has(kTpActivationPrice) && !s.ReadPacked32(b.tpActivationPrice)) ||
        (has(kTpGuardTime) && !s.ReadPacked32(b.tpGuardTime)) || (has(kTpQuantity) && !s.ReadPacked32(b.tpQuantity)) ||
        (has(kTpBrokerRef) && !ReadText(s, kBrokerRefMax, b.tpBrokerRef)) ||
        (has(kExpDate) && !s.ReadPacked32(b.expDate)) || (has(kFigure29) && !SkipPacked(s)) ||
        (has(kRouting) && !s.ReadByte(b.venue)))
        return false;

    // The option word sets the parts' flags; a body without it clears the one
    // flag that is the event's own.
    if (has(kOptions)) ApplyOptions(options, b);
    b.optionFlag = has(kOptions) ? Bit(options, kOptFlag1024) : 0;
    // The class follows the status alone: a pending mark does not survive the event.
    stop.stateFlags = StopStateClass(stop.status);
    return true;
}

uint32_t MarketOf(const CacheStores& s, uint16_t secId) {
    const CSecurity* security = s.securities.Get(secId);
    return security != nullptr ? security->m_byMarket : CMainData::kAllMarkets;
}

}  // namespace

void ReadOneStop(CEventContext& c) {
    int32_t id = 0;
    if (!c.stream.ReadPacked32(id)) c.Fail(kStopLabel);
    const uint32_t key = static_cast<uint32_t>(id);
    const OrderBodyFacts facts = TakeOrderBodyFacts(c);
    const std::optional<CTradeStop> held =
        c.host.Cache().Read([&](const CacheStores& s) { return s.stops.GetStopOrder(key); });
    CTradeStop stop = held ? *held : CTradeStop{};
    stop.transactionId = key;
    uint32_t mask = 0;
    if (!ReadStopBody(c, facts, stop, mask)) c.Fail(kStopBodyLabel);

    const CStopBody& b = stop.body;
    if (b.secId != kNoSecurity && b.client >= 0) {
        // A security the cache does not know yet is inquired after the events.
        c.host.Cache().Write([&](CacheStores& s) { s.securities.AddPendingSecurity(b.secId, false); });
    }
    if (b.secId == kNoSecurity || b.client == -1) {
        c.host.LogLine() << (held ? "Update Stop " : "New Stop ") << key << " ignored: Sec=" << b.secId
                         << ", Cl=" << static_cast<uint32_t>(b.client);
        return;
    }
    if (!held && (mask & kWholeStop) != kWholeStop) {
        c.host.LogLine() << "Update Stop " << key << " ignored: not held, mask=" << mask;
        return;
    }

    const uint32_t market = c.host.Cache().Write([&](CacheStores& s) {
        if (held) {
            PutStopOrder(s, key, stop, nullptr);
        } else {
            SetStopOrder(s, stop, 0, nullptr);
        }
        return MarketOf(s, b.secId);
    });
    COrderChange change;
    change.FromStop(stop);
    if (!held) change.changeKind = COrderChange::kNew;
    change.balance = 0;
    c.batch.m_Orders.push_back(change);
    c.batch.MarkClientMarket(static_cast<uint32_t>(b.client), market);
}

}  // namespace qxa
