/*
 * Decodes the two bilateral order bodies from the event's stream into a trade order. Both readers
 * set the kind, read the security id and stop there for kNoSecurity. Otherwise they clear the
 * commission and the yield, read the remaining fields in one chain that follows the wire order,
 * and then derive the counterparty firm, the state class and the balance. The state class comes
 * from StateClassOf, the same mapping the ordinary order body uses.
 */
#include "tradeclient/records/NegotiatedBodies.h"

#include <array>
#include <string>

#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "model/TradeCodes.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/OrderBodyReader.h"
#include "tradeclient/records/TextField.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr const char* kOtcLabel = "ReadOTCBody: incorrect buffer";
constexpr const char* kRpsLabel = "ReadRPSOrderBody: incorrect buffer";

constexpr uint32_t kBrokerRefMax = 20;
constexpr uint32_t kFirmTextMax = 20;
constexpr uint32_t kCounterpartyWidth = 12;  // the negotiated body's firm is exactly this long
constexpr uint8_t kSecondFirmFirst = 1;      // in/out bit: the wire's second firm text is the counterparty

// The wire packs the figure in 32 bits although the field may be wider; the signed intermediate
// keeps a negative value negative.
template <typename Field>
bool ReadWidened(CSocketStream& s, Field& field) {
    int32_t value = 0;
    if (!s.ReadPacked32(value)) return false;
    field = static_cast<Field>(value);
    return true;
}

bool ReadBrokerRef(CSocketStream& s, COrderBody& b) { return s.ReadString(kBrokerRefMax, b.brokerRef.data()); }

}  // namespace

// StateClassOf has no case for a forwarded order and would answer 4, so an order of class 1 would
// lose its class while it is being forwarded.
uint8_t ChangedStateClass(uint8_t status, uint8_t before) {
    return status == OS_FORWARDING ? before : StateClassOf(status);
}

void SwapFirms(CTradeOrder& order) {
    // This has to be an owning string: a view would look into cpFirmId, which the next line
    // overwrites.
    const std::string counterparty(FixedCharsView(order.body.cpFirmId));
    SetFixedChars(order.body.cpFirmId, FixedCharsView(order.secondFirm));
    SetFixedChars(order.secondFirm, counterparty);
}

bool ReadOTCBody(CEventContext& c, CTradeOrder& order) {
    CSocketStream& s = c.stream;
    COrderBody& b = order.body;
    order.kind = TRN_NEWOTCORDER;
    if (!s.ReadWord(b.secId)) return false;
    if (b.secId == kNoSecurity) return true;
    // The security is registered before the rest of the body is read, so the inquiry stands even
    // when a later field fails.
    c.host.Cache().Write([&](CacheStores& cache) { cache.securities.AddPendingSecurity(b.secId, false); });
    // This layout carries neither figure, so both are cleared lest values the record held before
    // survive.
    order.maxCommission = 0;
    b.yield = 0;

    std::array<char, kFirmTextMax + 1> first{};
    std::array<char, kFirmTextMax + 1> second{};
    if (!s.ReadWord(b.boardId) || !s.ReadPacked32(b.client) || !s.ReadPacked64(order.orderNo) || !s.Read(order.time) ||
        !s.ReadByte(order.status) || !ReadText(s, order.author) || !s.ReadChar(b.buySell) || !ReadBrokerRef(s, b) ||
        !s.ReadPacked32(b.price) || !ReadWidened(s, b.quantity) || !ReadWidened(s, order.balance) ||
        !s.Read(order.withdrawTime) || !s.ReadPacked32(b.expDate) || !s.ReadPacked64(order.originOrderNo) ||
        !ReadText(s, first) || !ReadText(s, second) || !s.ReadByte(order.inOut))
        c.Fail(kOtcLabel);

    // With inOut 3 the bit is set and the second text becomes the counterparty's; with inOut 2 it
    // is clear and the first one does. The other text is kept in secondFirm.
    const bool swapped = (order.inOut & kSecondFirmFirst) != 0;
    SetFixedChars(b.cpFirmId, FixedCharsView(swapped ? second : first));
    SetFixedChars(order.secondFirm, FixedCharsView(swapped ? first : second));
    order.stateFlags = StateClassOf(order.status);
    // Before activation, or while waiting, the full quantity replaces the balance from the wire;
    // for other statuses the wire's figure stands.
    if (order.status < OS_ACTIVE || order.status == OS_WAIT) order.balance = b.quantity;
    return true;
}

bool ReadRPSOrderBody(CEventContext& c, CTradeOrder& order) {
    CSocketStream& s = c.stream;
    COrderBody& b = order.body;
    // This kind is provisional: the body carries its own kind byte, which replaces it further
    // down.
    order.kind = TRN_NEWRPSORDER;
    if (!s.ReadWord(b.secId)) return false;
    if (b.secId == kNoSecurity) return true;
    order.maxCommission = 0;
    b.yield = 0;

    // Figures of the body the record has no place for, and the settlement character.
    int64_t figure64 = 0;
    int32_t figure32 = 0;
    uint8_t figureByte = 0;
    char settleChar = 0;
    char tail = 0;
    std::array<char, kCounterpartyWidth + 1> counterparty{};
    // The order of the reads is the layout, so none may be moved or dropped. Figures without a
    // place in the record go into shared scratch variables just to advance the cursor. The
    // commission test relies on the status having been read earlier in the same chain.
    if (!s.ReadWord(b.boardId) || !s.ReadPacked32(b.client) || !s.ReadChar(b.buySell) || !s.ReadPacked32(b.price) ||
        !s.ReadPacked32(b.yield) || !s.ReadPacked64(b.quantity) || !ReadBrokerRef(s, b) || !ReadText(s, order.author) ||
        !s.ReadPacked64(order.orderNo) || !s.ReadByte(order.status) || !s.Read(order.time) ||
        !s.ReadByte(order.inOut) || !s.ReadFixedString(kCounterpartyWidth, counterparty.data()) ||
        !ReadText(s, b.matchRef) || !s.ReadPacked32(b.price2) || !ReadText(s, b.settleCode) ||
        !s.ReadPacked64(b.value) || !s.ReadPacked64(figure64) || !s.ReadPacked32(b.repoRate) ||
        !s.ReadPacked32(figure32) || !s.ReadByte(order.kind) || !s.ReadByte(figureByte) ||
        !s.ReadPacked64(order.repoValue) || !s.ReadPacked64(order.repo2Value) || !s.Read(b.repoTerm) ||
        !s.ReadPacked32(b.startDiscount) || !s.ReadPacked32(b.lowerDiscount) || !s.ReadPacked32(b.upperDiscount) ||
        !s.ReadChar(b.blockSecurities) || !s.ReadChar(settleChar) || !s.Read(order.withdrawTime) ||
        (order.status == OS_ACTIVE && !s.ReadPacked32(order.maxCommission)) || !s.ReadPacked64(order.balance) ||
        !s.ReadPacked64(figure64) || !s.ReadPacked64(figure64) || !s.ReadPacked32(figure32) ||
        !s.ReadPacked32(figure32) || !s.Read(order.activationTime) || !s.ReadPacked64(figure64) || !s.ReadChar(tail))
        c.Fail(kRpsLabel);

    SetFixedChars(b.cpFirmId, FixedCharsView(counterparty));
    order.stateFlags = StateClassOf(order.status);
    // The balance read above stands only for statuses beyond OS_ACTIVE; up to and including it,
    // the quantity replaces it.
    if (order.status <= OS_ACTIVE) order.balance = b.quantity;
    return true;
}

}  // namespace qxa
