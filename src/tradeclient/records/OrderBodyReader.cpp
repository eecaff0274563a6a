/*
 * Decodes an ordinary order body whose layout depends on a presence mask, the order's condition
 * and status, the server version and the subbroker switch. The caller takes the session facts
 * first with TakeOrderBodyFacts and hands them to ReadOrderBody, which reads group after group and
 * fails the poll with that group's label. A denied order passes through GetResume for the figures
 * of its reason. Once the stream part is done, one cache write registers the security and settles
 * the kind and the venue text, and the status then gives the state class and the balance.
 */
#include "tradeclient/records/OrderBodyReader.h"

#include <array>

#include "cache/stores/OrderPredicates.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/Pit.h"
#include "model/TradeCodes.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/records/TailFields.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint32_t kBrokerRefMax = 20;
constexpr uint32_t kSettleCodeMax = 12;
constexpr uint32_t kResultTextMax = 512;

// Presence flags of a body: the groups of fields it carries.
constexpr uint16_t kHasYield = 1;
// The flag is tested at three places of the body: for the value, for the settlement character and
// for the settlement code, which do not stand next to each other.
constexpr uint16_t kHasValue = 2;  // and the settlement fields
constexpr uint16_t kHasWithdrawTime = 4;
constexpr uint16_t kHasCommission = 8;
constexpr uint16_t kHasSecondPair = 16;
constexpr uint16_t kHasExpiry = 32;
constexpr uint16_t kHasHidden = 64;
constexpr uint16_t kHasVenue = 128;
constexpr uint16_t kHasMilliseconds = 256;

constexpr char kRepoOrderType = 'R';

constexpr uint8_t kKindAuctionMarket = 10;
constexpr uint8_t kKindCcpRepo = 26;

// Reads a packed 32-bit value into a wider or unsigned field, sign-extended.
template <typename Field>
bool ReadWidened(CSocketStream& s, Field& field) {
    int32_t value = 0;
    if (!s.ReadPacked32(value)) return false;
    field = static_cast<Field>(value);
    return true;
}

// A text of at most N - 1 characters into a fixed array of N, or dropped.
template <size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& field) {
    return s.ReadString(N - 1, field.data());
}

// The field is assigned only after a successful read, so a failure leaves its earlier text in
// place.
bool ReadResultText(CSocketStream& s, std::string& field) {
    std::array<char, kResultTextMax + 1> text{};
    if (!s.ReadString(kResultTextMax, text.data())) return false;
    field = text.data();
    return true;
}

// The routing text of the client's scheme ("AUTO" for the automatic scheme).
void TakeVenueText(const CacheStores& s, CTradeOrder& order) {
    // An unknown client counts as scheme 0, and then only the automatic venue is looked up; any
    // other venue clears the route.
    const CClient* client = s.clients.Find(static_cast<uint32_t>(order.body.client));
    const uint32_t group = client != nullptr ? client->m_routingScheme : 0;
    // A venue the cache cannot name leaves no text of an earlier venue behind.
    if ((client == nullptr && order.body.venue != CRoutingSchemes::kAutoRouting) ||
        !s.routing.GetGroupRoutingText(group, order.body.venue, order.route))
        order.route.fill(0);
}

// Needs the security, board, quantity and condition already read. The board's repo bit is tested
// first and wins even over a zero quantity. Without it, quantity 0 with COND_NONE gives 10, while
// quantity 0 with a condition stays kKindOrder. A security or board the cache lacks merely skips
// the repo test.
uint8_t KindOf(const CacheStores& s, const CTradeOrder& order) {
    const CSecurity* security = s.securities.Get(order.body.secId);
    const CPit* pit = security != nullptr ? security->FindPit(order.body.boardId) : nullptr;
    if (pit != nullptr && (pit->boardKinds & kBoardKindCcpRepo) != 0) return kKindCcpRepo;
    if (order.body.quantity == 0 && order.body.condition == COND_NONE) return kKindAuctionMarket;
    return kKindOrder;
}

}  // namespace

OrderBodyFacts TakeOrderBodyFacts(CEventContext& c) {
    OrderBodyFacts facts;
    facts.serverVersion = c.host.Cache().Read([](const CacheStores& s) { return s.session.serverProtocol; });
    facts.subbrokers = c.host.Session().subBroker != 0;
    return facts;
}

bool GetResume(CSocketStream& s, uint8_t code, uint8_t* subbroker, bool subbrokers, int64_t& first, int64_t& second,
               std::string* text, bool readFirst) {
    // The subbroker byte precedes the figures, so reading it wrongly, or not at all, would shift
    // everything after it.
    if (subbroker != nullptr) {
        *subbroker = 0;
        if (subbrokers && !s.ReadByte(*subbroker)) return false;
    }
    // Figures a code does not carry are left as the caller passed them; code 7, for example, never
    // touches `second`.
    switch (code) {
        case 7: return s.ReadPacked64(first);
        case 8:
        case 16:
        case 18:
        case 20:
        case 32: return s.ReadPacked64(first) && s.ReadPacked64(second);
        case 9:
        case 17:
        case 19:
        case 21: return (!readFirst || s.ReadPacked64(first)) && s.ReadPacked64(second);
        case 23:
        case 24: return s.ReadPacked64(second);
        case 30: {
            // The text is read even when the caller wants none, because the cursor has to pass it.
            std::string read;
            if (!ReadResultText(s, read)) return false;
            if (text != nullptr) *text = std::move(read);
            return true;
        }
        // A known code without a case carries no figures: code 5 succeeds and reads nothing, while
        // 0 and 33 fail.
        default: return code >= 1 && code <= 31;
    }
}

uint8_t StateClassOf(uint8_t status) {
    switch (status) {
        case OS_ACTIVE:
        case OS_WAIT: return 1;
        case OS_MATCHED: return 2;
        case OS_WATCHING: return 8;
        default: return 4;
    }
}

bool ReadOrderBody(CEventContext& c, const OrderBodyFacts& facts, CTradeOrder& order) {
    CSocketStream& s = c.stream;
    COrderBody& b = order.body;
    // This kind stands when the body ends early; a complete body gets its kind from KindOf below.
    order.kind = kKindOrder;
    if (!s.ReadWord(b.secId)) return false;
    if (b.secId == kNoSecurity) return true;

    // Never kept from the cached copy: a body that does not carry them means none.
    b.ocoId = 0;
    order.maxCommission = 0;
    b.yield = 0;
    uint16_t presence = 0;
    // The presence word closes this group because the optional fields after it depend on its bits.
    if (!s.ReadWord(b.boardId) || !s.ReadPacked32(b.client) || !s.ReadChar(b.buySell) || !s.ReadByte(b.flags) ||
        !s.ReadPacked32(b.price) || !s.ReadWord(presence))
        c.Fail("ReadOrderBody: incorrect buffer a");
    // With presence 3 the yield is read here, and the value and settlement fields further down;
    // with presence 2 the yield stays at the 0 set above.
    if (((presence & kHasYield) && !s.ReadPacked32(b.yield)) || !ReadWidened(s, b.quantity) ||
        !s.ReadString(kBrokerRefMax, b.brokerRef.data()) || !s.ReadByte(b.condition))
        c.Fail("ReadOrderBody: incorrect buffer b");
    // A server below version 63 sends no group id, so ocoId keeps its 0; asking for it anyway
    // would consume bytes of the next field.
    if (b.condition != COND_NONE &&
        (!s.ReadPacked32(b.conditionValue) || !s.ReadPacked32(b.validAfter) || !s.ReadPacked32(b.validBefore) ||
         !s.ReadByte(b.withinPos) || (facts.serverVersion >= kVersionOcoGroup && !s.Read(b.ocoId))))
        c.Fail("ReadOrderBody: incorrect buffer c");
    if ((presence & kHasValue) && !s.ReadPacked64(b.value)) c.Fail("ReadOrderBody: incorrect buffer d");

    // Cleared here, though its flag is acted on only after the denial figures, so that a body
    // without it means no hidden quantity.
    b.hidden = 0;
    // The balance travels in 32 bits and is held apart until the status decides below whether it
    // counts.
    int32_t wireBalance = 0;
    char settleChar = 0;
    // The settlement character has no place in the record.
    if (!ReadText(s, order.author) || !s.ReadPacked32(order.acceptTime) || !s.ReadPacked64(order.orderNo) ||
        !s.ReadByte(order.status) || !s.Read(order.time) || !s.ReadPacked32(wireBalance) ||
        !ReadText(s, order.canceller) || !s.Read(b.packetId) || ((presence & kHasValue) && !s.ReadChar(settleChar)) ||
        ((presence & kHasValue) && !s.ReadString(kSettleCodeMax, b.settleCode.data())) ||
        ((presence & kHasWithdrawTime) && !s.Read(order.withdrawTime)) ||
        ((presence & kHasCommission) && !s.ReadPacked32(order.maxCommission)) ||
        ((presence & kHasSecondPair) && (!s.Read(b.auxNumber) || !s.ReadChar(b.auxChar))) ||
        ((presence & kHasExpiry) && (!s.ReadPacked32(b.expDate) || !s.ReadPacked64(order.originOrderNo))))
        c.Fail("ReadOrderBody: incorrect buffer e");

    if (order.status == OS_DENIED) {
        // The first figure goes to RSP2 and the second to RSP1. As the first is switched off for
        // codes 9, 17, 19 and 21, such a denial fills only RSP1. The result text is emptied
        // beforehand because only code 30 brings a new one.
        if (!s.ReadByte(order.resultCode)) c.Fail("ReadOrderBody:OS_DENIED return incorrect buffer");
        // Every kind an order body yields (1, 10, 26) carries the subbroker byte.
        order.result.clear();
        if (!GetResume(s, order.resultCode, &order.subbroker, facts.subbrokers, order.RSP2, order.RSP1, &order.result,
                       false))
            c.Fail("ReadOrderBody:OS_DENIED GetResume return incorrect buffer");
    } else if (order.status == OS_REJECTED) {
        if (!ReadResultText(s, order.result)) c.Fail("ReadOrderBody:OS_REJECTED return incorrect buffer");
    }
    if (((presence & kHasHidden) && !s.ReadPacked32(b.hidden)) || ((presence & kHasVenue) && !s.ReadByte(b.venue)))
        c.Fail("ReadOrderBody: incorrect buffer 2");

    // The dated groups are part of every body: one that ends here is cut short.
    if (!HasTailFields(s)) c.Fail("ReadOrderBody: TestEvent (14-11-11)");
    // Only bytes 1, 2 and 4 are used; the others are read to move the cursor. Byte 4 decides
    // whether the repo group stands between it and byte 5, so it must be tested before byte 5 is
    // read.
    std::array<uint8_t, 7> tail{};
    if (!s.ReadByte(tail[0]) || !s.ReadByte(tail[1])) c.Fail("ReadOrderBody: incorrect buffer (14-11-11)");
    if (!s.ReadByte(tail[2])) c.Fail("ReadOrderBody: incorrect buffer (12-12-11)");
    if (!s.ReadByte(tail[3]) || !s.ReadByte(tail[4])) c.Fail("ReadOrderBody: incorrect buffer (27-05-13)");
    if (tail[4] == static_cast<uint8_t>(kRepoOrderType)) {
        // Of the repo figures the record keeps the second price, the start
        // discount and the term; the three amounts have no place in it.
        int64_t repoValue = 0, secondRepoValue = 0, repoFigure = 0;
        if (!s.ReadPacked32(b.price2) || !s.ReadPacked32(b.startDiscount) || !s.Read(b.repoTerm) ||
            !s.ReadPacked64(repoValue) || !s.ReadPacked64(secondRepoValue) || !s.ReadPacked64(repoFigure))
            c.Fail("ReadOrderBody: incorrect buffer 2 (27-05-13)");
    }
    if (!s.ReadByte(tail[5]) || !s.ReadByte(tail[6])) c.Fail("ReadOrderBody: incorrect buffer 3 (06-06-13)");
    order.condStop = tail[1];
    order.bypass = tail[2];
    // These two close the body. Without the flag both keep the values the record held.
    if ((presence & kHasMilliseconds) && (!s.ReadWord(order.timeMs) || !s.ReadWord(order.withdrawTimeMs)))
        c.Fail("ReadOrderBody: incorrect buffer 4 (14-04-14)");

    // This runs after the last read because KindOf needs the quantity and condition, and
    // TakeVenueText the client and venue. One write covers all the steps, so they see the same
    // cache state.
    c.host.Cache().Write([&](CacheStores& cache) {
        // A security the cache does not know yet is inquired after the events.
        cache.securities.AddPendingSecurity(b.secId, false);
        order.kind = KindOf(cache, order);
        if (presence & kHasVenue) TakeVenueText(cache, order);
    });
    order.stateFlags = StateClassOf(order.status);
    const int64_t balance = wireBalance;
    // Before activation, or while waiting, a wire balance of 0 is taken as not given and becomes
    // the total quantity, whereas 40 stays 40. For an active or finished order 0 is a real balance
    // and is kept.
    if (order.status < OS_ACTIVE || order.status == OS_WAIT) {
        order.balance = balance != 0 ? balance : GetTotalQuantity(order);
    } else {
        order.balance = balance;
    }
    return true;
}

}  // namespace qxa
