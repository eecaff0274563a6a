/*
 * Converts stored orders and stop orders into client-facing records and answers the queries that
 * list them. Conversion has two stages: Order2WEB and Stop2WEB resolve ids and scale numbers into
 * a working record, then FillWebOrder and FillWebStop make the flat record with its texts in the
 * current language. A query is resolved to client ids, whose records are filtered by security,
 * board and status group before they are converted. For queries of changes only, the caller's
 * version map remembers what was listed, and the listing updates it.
 */
#include "cache/events/ClientOrderRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "cache/ops/ClientOps.h"
#include "cache/stores/OrderPredicates.h"
#include "common/DateTime.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/MarketBits.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

// The largest 32-bit value, which is also what a stored -1 becomes when it is cast to unsigned.
constexpr uint32_t kTillCancel = 4294967295u;
// Separates the two language parts of a result text.
constexpr char kFormFeed = 12;

// Turns an integer mantissa into a price: 12345 with 2 decimals gives 123.45. More than 9 decimals
// count as 9.
double Scaled(int64_t mantissa, uint8_t decimals) {
    return static_cast<double>(mantissa) * std::pow(10.0, -static_cast<int>(std::min<uint8_t>(decimals, 9)));
}

// Copies up to the first zero character, so a view over a longer buffer, such as the one in
// PutTimeText, brings none of its tail along.
template <std::size_t N>
void Put(std::array<char, N>& to, std::string_view text) {
    SetFixedChars(to, text.substr(0, std::min(text.size(), text.find('\0'))));
}

template <std::size_t N>
std::string_view View(const std::array<char, N>& chars) {
    return FixedCharsView(chars);
}

// The English text whenever the language switch is not Russian.
std::string_view Lang(std::string_view english, std::string_view russian) {
    return LanguageSwitch.load() != 0 ? english : russian;
}

std::string_view TillCancelText() { return Lang("Till cancel", u8"До отмены"_w1251); }
std::string_view TillEndSessionText() { return Lang("Till end session", u8"До конца сессии"_w1251); }
std::string_view ImmediatelyText() { return Lang("Immediately", u8"Немедленно"_w1251); }

template <std::size_t N>
void PutTimeText(std::array<char, N>& to, int64_t time) {
    char buffer[20] = {};
    DateTimeToTextShort(time, buffer, sizeof buffer);
    Put(to, buffer);
}

// The two special values are tested first so that they are never formatted as moments: 0 means the
// end of the session, kTillCancel no end at all.
template <std::size_t N>
void PutValidBeforeText(std::array<char, N>& to, uint32_t validBefore) {
    if (validBefore == 0) {
        Put(to, TillEndSessionText());
    } else if (validBefore == kTillCancel) {
        Put(to, TillCancelText());
    } else {
        PutTimeText(to, validBefore);
    }
}

template <std::size_t N>
void PutResultText(std::array<char, N>& to, const std::string& result) {
    // The language switch serves directly as the mode: 1 picks the part before the form feed, 2
    // the whole text, other values the part after it.
    ExtractLangPart(N, result.c_str(), to.data(), static_cast<int32_t>(LanguageSwitch.load()));
}

// A moment less the server's zone offset; -1 for no moment or a difference of 0.
int32_t AtServer(uint32_t time, int32_t zoneOffset) {
    // The test is made on the signed value, so anything from 2147483648 up counts as no moment. A
    // time of 7200 with an offset of 3600 gives 3600; with an offset of 3600, a time of 3600 gives
    // -1.
    if (static_cast<int32_t>(time) <= 0) return -1;
    const int32_t moved = static_cast<int32_t>(time) - zoneOffset;
    return moved == 0 ? -1 : moved;
}

// Status 11 is not among these, since it forms a group of its own in OrderGroups.
bool IsClosedOrder(uint8_t status) {
    switch (status) {
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 9:
        case 10:
        case 12:
        case 14: return true;
        default: return false;
    }
}

bool IsClosedStop(uint8_t status) {
    return status == 2 || status == 3 || status == 4 || status == 6 || status == 7 || status == 9;
}

std::string UnionCodeOf(const CacheStores& stores, int32_t client) {
    return GetClientUnion(stores, static_cast<uint32_t>(client), false).value_or(std::string());
}

// The clients a query names; false for an unknown client or union.
bool QueryClients(const CacheStores& stores, const CWebQuery& query, bool unionMode, std::vector<uint32_t>& out,
                  const CClient*& single) {
    // Set only when the query names one client. The converters then use that record instead of
    // looking the client up for each order; for a union or a set it stays null and they look it up
    // themselves.
    single = nullptr;
    if (unionMode) {
        CIdSet members;
        // The marker for a client set cannot name a union, so it is refused here along with 0 and
        // unknown ids.
        if (query.id == 0 || query.id == CWebQuery::kUseClientSet || stores.unions.table.Find(query.id) == nullptr) {
            return false;
        }
        GetUnionMembers(stores, query.id, members);
        out.assign(members.begin(), members.end());
        return true;
    }
    if (query.id == CWebQuery::kUseClientSet) {
        // A missing set is an empty one: the query succeeds and lists nothing.
        if (query.clients != nullptr) out.assign(query.clients->begin(), query.clients->end());
        return true;
    }
    single = stores.clients.Find(query.id);
    if (single == nullptr) return false;
    out.push_back(query.id);
    return true;
}

// The status groups a record belongs to. The flags are independent, and a record with none of them
// set is not listed whatever the query includes.
struct Groups {
    bool active = false;
    bool third = false;
    bool closed = false;
};

// One group that the record is in and the query asks for is enough.
bool Included(const CWebQuery& query, const Groups& groups) {
    return (groups.active && query.includeActive != 0) || (groups.third && query.includeThird != 0) ||
           (groups.closed && query.includeClosed != 0);
}

Groups OrderGroups(const CTradeOrder& order) {
    return {IsActive(order, true), order.status == 11, IsClosedOrder(order.status)};
}

Groups StopGroups(const CTradeStop& stop) {
    return {IsStopListedActive(stop.status), stop.status == 17 || stop.status == 20, IsClosedStop(stop.status)};
}

bool Seen(const CWebQuery& query, uint32_t key, uint32_t version) {
    // Without a request for changes only, or without a map, nothing counts as seen. With version 5
    // remembered, a record at version 5 is skipped and one at version 6 is listed.
    if (query.changedOnly == 0 || query.versions == nullptr) return false;
    const auto it = query.versions->find(key);
    return it != query.versions->end() && static_cast<uint32_t>(it->second) >= version;
}

// The map is the caller's, reached through a pointer, so it changes although the query is const.
// The version is stored signed and cast back to unsigned when compared, which keeps its value.
void Remember(const CWebQuery& query, uint32_t key, uint32_t version) {
    if (query.changedOnly != 0 && query.versions != nullptr) (*query.versions)[key] = static_cast<int32_t>(version);
}

// Records that left every included group are forgotten, so that they are
// listed again when they come back into one.
template <typename Find, typename GroupsOf>
void ForgetLeft(const CWebQuery& query, Find find, GroupsOf groupsOf) {
    // Runs after the listing and walks the whole map, not just the clients of this query. An entry
    // goes only if its record still exists, is in no included group and is newer than remembered:
    // an order listed as active at version 5 and closed at version 8 is dropped when closed ones
    // are not asked for. Entries without a record stay.
    if (query.changedOnly == 0 || query.versions == nullptr) return;
    for (auto it = query.versions->begin(); it != query.versions->end();) {
        const auto* record = find(it->first);
        if (record != nullptr && !Included(query, groupsOf(*record)) &&
            record->version > static_cast<uint32_t>(it->second)) {
            it = query.versions->erase(it);
        } else {
            ++it;
        }
    }
}

// The listing shared by GetWebStops and GetWebStopDetails, which differ only in the record type
// and the conversion. Records are appended, so whatever `out` held before stays in front.
template <typename Record, typename Convert>
bool ListStops(const CacheStores& stores, const CWebQuery& query, bool unionMode, std::vector<Record>& out,
               Convert convert) {
    std::vector<uint32_t> clients;
    const CClient* single = nullptr;
    if (!QueryClients(stores, query, unionMode, clients, single)) return false;
    for (const uint32_t client : clients) {
        for (const uint32_t id : stores.stops.ClientStopIds(client)) {
            // Dereferenced unchecked: the per-client index must name only stops that the store
            // holds.
            const CTradeStop& stop = *stores.stops.Find(id);
            // 65535 lets any security through, and 65534 on the next line any board.
            if (query.secId != 65535 && stop.body.secId != query.secId) continue;
            if (query.boardId != 65534 && stop.body.boardId != query.boardId) continue;
            if (!Included(query, StopGroups(stop)) || Seen(query, id, stop.version)) continue;
            Record record;
            // A stop that cannot be converted ends the whole listing with false; those before it
            // are already in `out` and remembered.
            if (!convert(stop, single, record)) return false;
            out.push_back(std::move(record));
            // Remembered only once it is in the output, so a failed conversion does not mark the
            // stop as seen.
            Remember(query, id, stop.version);
        }
    }
    ForgetLeft(
        query, [&](uint32_t id) { return stores.stops.Find(id); }, StopGroups);
    return true;
}

}  // namespace

// Writes one language part of a two-part text, cut to `size` and always ended by a zero. Returns 1
// when the whole text was taken or there is no room to write, 0 when a part was picked.
int32_t ExtractLangPart(std::size_t size, const char* text, char* out, int32_t mode) {
    if (size == 0 || out == nullptr) return 1;
    const std::string_view all = text != nullptr ? std::string_view(text) : std::string_view();
    // The first piece has precedence and one place is kept for the end: with size 8, "(17)" and
    // "Refused" give "(17)Ref".
    const auto write = [&](std::string_view first, std::string_view second) {
        const std::size_t a = std::min(first.size(), size - 1);
        const std::size_t b = std::min(second.size(), size - 1 - a);
        if (a != 0) std::memcpy(out, first.data(), a);
        if (b != 0) std::memcpy(out + a, second.data(), b);
        out[a + b] = 0;
    };
    const std::size_t feed = all.find(kFormFeed);
    // Mode 2, a leading '!' or the lack of a form feed gives the text whole, including any form
    // feed in it.
    if (mode == 2 || (!all.empty() && all[0] == '!') || feed == std::string_view::npos) {
        write(all, {});
        return 1;
    }
    if (mode == 1) {
        write(all.substr(0, feed), {});
        return 0;
    }
    // A bracketed group at the very start belongs to both languages, so it is put before the
    // second part: "(17)Refused", a form feed and "Text" give "(17)Text". Without the closing
    // bracket the group is empty and only the second part is written.
    std::string_view group;
    if (!all.empty() && (all[0] == '(' || all[0] == '[')) {
        const std::size_t close = all.find(all[0] == '(' ? ')' : ']');
        if (close != std::string_view::npos) group = all.substr(0, close + 1);
    }
    write(group, all.substr(feed + 1));
    return 0;
}

std::string ExtractLangPart(const std::string& text, int32_t mode) {
    // Room for the whole text and its end; the resize below then cuts the string to what was
    // written.
    std::string out(text.size() + 1, '\0');
    ExtractLangPart(out.size(), text.c_str(), out.data(), mode);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Fails only for an unknown security, and then before `out` is touched. The result text stays
// whole here; the language is picked later by FillWebOrder.
bool Order2WEB(const CacheStores& stores, const CTradeOrder& order, tagCWebOrder& out, const CClient* client) {
    const CSecurity* security = stores.securities.Get(order.body.secId);
    if (security == nullptr) return false;
    const COrderBody& body = order.body;
    const uint16_t board = body.boardId;
    const uint8_t decimals = security->GetBoardDecimals(board);
    out = tagCWebOrder{};
    CWebOrderBase& b = out.base;
    b.accruedInt = security->GetAccruedInt(board) * static_cast<double>(security->GetLotSize(board, true)) * 0.01;
    b.orderNo = static_cast<uint64_t>(order.orderNo);
    b.transactionId = order.transactionId;
    b.price = Scaled(body.price, decimals);
    const int64_t total = GetTotalQuantity(order);
    // A value stored with the order wins over a computed one. Otherwise it is worked out from the
    // total quantity and the price, for markets 4 and 5 with the side taken into account, and the
    // result is in hundredths.
    if (body.value != 0) {
        b.value = total != 0 ? static_cast<double>(body.value) / 100.0 : static_cast<double>(body.value);
    } else {
        const uint8_t market = security->m_byMarket;
        const int64_t computed = market == 4 || market == 5
                                     ? security->GetOrderValue(board, total, body.price, body.buySell == 'S', true, 0)
                                     : security->GetPositionValue(board, total, body.price, false, true);
        b.value = static_cast<double>(computed) / 100.0;
    }
    b.yield = body.yield / 100.0;
    b.active = IsActive(order, true) ? 1 : 0;
    b.closed = IsClosedOrder(order.status) ? 1 : 0;
    b.status11 = order.status == 11 ? 1 : 0;
    b.sell = body.buySell == 'S' ? 1 : 0;
    b.notByMarket = (body.flags & 4) == 0 ? 1 : 0;
    b.flag8Clear = (body.flags & 8) == 0 ? 1 : 0;
    b.flag2Set = (body.flags & 2) != 0 ? 1 : 0;
    // A total beyond the signed 32-bit range is replaced by a fixed figure instead of wrapping:
    // 3000000000 gives 1999999999. The quantity and balance set near the end are 64 bits wide.
    b.totalQuantity = total > 2147483647 ? 1999999999u : static_cast<uint32_t>(total);
    b.balance = static_cast<uint32_t>(order.balance);
    b.time = order.time;
    b.acceptTime = static_cast<uint32_t>(order.acceptTime);
    b.withdrawTime = order.withdrawTime;
    Put(b.boardCode, stores.lists.GetBoardCode(board));
    Put(b.secCode, View(security->m_code));
    if (client == nullptr) client = stores.clients.Find(static_cast<uint32_t>(body.client));
    Put(b.clientCode, client != nullptr ? View(client->m_code) : std::string_view("?????"));
    Put(b.brokerRef, View(body.brokerRef));
    b.flag1 = (body.flags & 1) != 0 ? 1 : 0;
    b.conditionKind = body.condition;
    // The kind decides the unit of the condition value: a price in the board's decimals, for kind
    // 5 a moment kept as it is, for 6 and 7 tenths, so that 25 gives 2.5. Other kinds give 0.
    switch (body.condition) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 9: b.conditionValue = Scaled(body.conditionValue, decimals); break;
        case 5: b.conditionValue = body.conditionValue; break;
        case 6:
        case 7: b.conditionValue = body.conditionValue * 0.1; break;
        default: b.conditionValue = 0.0; break;
    }
    // An order without a condition keeps the defaults of these fields, and FillWebOrder leaves its
    // validity texts empty by the same test.
    if (body.condition != 0) {
        b.validBefore = static_cast<uint32_t>(body.validBefore);
        b.validAfter = static_cast<uint32_t>(body.validAfter);
        b.withinPos = body.withinPos != 0 ? 1 : 0;
    }
    b.maxCommission = order.maxCommission / 100.0;
    b.flag16 = (body.flags & 16) != 0 ? 1 : 0;
    b.flag32 = (body.flags & 32) != 0 ? 1 : 0;
    b.expDate = static_cast<uint32_t>(body.expDate);
    Put(b.route, View(order.route));
    Put(b.unionCode, UnionCodeOf(stores, body.client));
    // The state text for an order without a result text is written by the messages.
    out.result = order.result;
    out.originOrderNo = static_cast<uint64_t>(order.originOrderNo);
    Put(out.settleCode, View(body.settleCode));
    const int32_t offset = security->m_timeOffset;
    // The order's times at the security's clock; the sign test keeps an unset time from being
    // shifted into a false moment.
    out.timeAtSecurity = static_cast<int32_t>(order.time) > 0 ? static_cast<int32_t>(order.time) - offset : -1;
    out.withdrawTimeAtSecurity =
        static_cast<int32_t>(order.withdrawTime) > 0 ? static_cast<int32_t>(order.withdrawTime) - offset : -1;
    out.marketBit = MarketToBit(security->m_byMarket, security->m_bySecType);
    std::string currency;
    security->GetCurrencyTextOfBoard(currency, false, board);
    Put(out.currency, currency);
    out.quantity = static_cast<uint64_t>(body.quantity);
    out.balance = static_cast<uint64_t>(order.balance);
    return true;
}

// Needs a working record filled by Order2WEB. The numbers are carried over in the base, and the
// texts are written beside them.
void FillWebOrder(const CacheStores& stores, const tagCWebOrder& in, CWebOrder& out) {
    out = CWebOrder{};
    out.base = in.base;
    const CWebOrderBase& b = in.base;
    PutResultText(out.result, in.result);
    PutTimeText(out.timeText, b.time);
    PutTimeText(out.acceptTimeText, b.acceptTime);
    PutTimeText(out.withdrawTimeText, b.withdrawTime);
    if (b.conditionKind != 0) {
        PutValidBeforeText(out.validBeforeText, b.validBefore);
        // Zero means that the order is valid from the start, so it gets a word instead of a time.
        if (b.validAfter == 0) {
            Put(out.validAfterText, ImmediatelyText());
        } else {
            PutTimeText(out.validAfterText, b.validAfter);
        }
    }
    // Only kind 5 carries a moment in the condition value; it was held as a double, hence the
    // rounding back to an integer.
    if (b.conditionKind == 5) PutTimeText(out.conditionValueText, std::llround(b.conditionValue));
    out.originOrderNo = in.originOrderNo;
    // Seconds to whole days: 1728000000 / 86400 = 20000.
    DaysToDateText(b.expDate / 86400, out.expDateText.data(), out.expDateText.size());
    // The working record holds the client's code and not its id, so the client is looked up again
    // by code. When none is found, routing scheme 0 is used.
    const auto client = stores.clients.FindClientByCode(View(b.clientCode));
    out.routeIndex = stores.routing.GetGroupRoutingId(client ? client->m_routingScheme : 0, b.route.data());
    out.settleCode = in.settleCode;
    out.timeAtSecurity = in.timeAtSecurity;
    const int32_t zoneOffset = stores.session.zoneOffset;
    // An order still without a number shows its withdrawal at the server's clock, a numbered one
    // at the security's clock as Order2WEB worked it out.
    out.withdrawTimeAtSecurity = b.orderNo < 1 ? AtServer(b.withdrawTime, zoneOffset) : in.withdrawTimeAtSecurity;
    out.acceptTimeAtServer = AtServer(b.acceptTime, zoneOffset);
    out.marketBit = in.marketBit;
    out.currency = in.currency;
    out.quantity = in.quantity;
    out.balance = in.balance;
}

// Both the security and the client must be known; they are checked before `out` is reset, so a
// failure leaves it as it was.
bool Stop2WEB(const CacheStores& stores, const CTradeStop& stop, tagCWebStop& out, const CClient* client) {
    const CStopBody& body = stop.body;
    const CSecurity* security = stores.securities.Get(body.secId);
    if (security == nullptr) return false;
    if (client == nullptr) client = stores.clients.Find(static_cast<uint32_t>(body.client));
    if (client == nullptr) return false;
    const uint8_t decimals = security->GetBoardDecimals(body.boardId);
    const auto price = [decimals](int32_t mantissa) { return Scaled(mantissa, decimals); };
    // A quantity in lots is taken as it is, otherwise it is in hundredths: 2500 gives 25.
    const auto quantity = [](int32_t value, uint8_t inLots) { return inLots != 0 ? value : value * 0.01; };
    out = tagCWebStop{};
    CWebStopBase& b = out.base;
    Put(b.boardCode, stores.lists.GetBoardCode(body.boardId));
    Put(b.secCode, View(security->m_code));
    Put(b.clientCode, View(client->m_code));
    b.optionFlag = body.optionFlag;
    b.sell = body.buySell == 'S' ? 1 : 0;
    b.slPresent = body.slPresent;
    // The fields of the sl and tp halves mean something only when their present flag is set;
    // otherwise they keep their defaults.
    if (body.slPresent != 0) {
        b.slActivationPrice = price(body.slActivationPrice);
        b.slOrderPrice = price(body.slOrderPrice);
        b.slByMarket = body.slByMarket;
        b.slQuantity = quantity(body.slQuantity, body.slQuantityInLots);
        b.slQuantityInLots = body.slQuantityInLots;
        b.slGuardTime = static_cast<uint32_t>(body.slGuardTime);
        b.slUseCredit = body.slUseCredit;
        Put(b.slBrokerRef, body.slBrokerRef);
    }
    b.tpPresent = body.tpPresent;
    if (body.tpPresent != 0) {
        b.tpActivationPrice = price(body.tpActivationPrice);
        // The flag tells a price from a figure in hundredths. On a board with 4 decimals, 150
        // gives 0.015 with the flag and 1.5 without it; the guard spread follows the same rule.
        b.tpCorrection = body.tpCorrectionFlag != 0 ? price(body.tpCorrection) : body.tpCorrection * 0.01;
        b.tpCorrectionInPrice = body.tpCorrectionFlag;
        b.tpGuardSpread = body.tpGuardSpreadFlag != 0 ? price(body.tpGuardSpread) : body.tpGuardSpread * 0.01;
        b.tpSpreadInPrice = body.tpGuardSpreadFlag;
        b.tpByMarket = body.tpByMarket;
        b.tpQuantity = quantity(body.tpQuantity, body.tpQuantityInLots);
        b.tpQuantityInLots = body.tpQuantityInLots;
        b.tpGuardTime = static_cast<uint32_t>(body.tpGuardTime);
        b.tpUseCredit = body.tpUseCredit;
        Put(b.tpBrokerRef, body.tpBrokerRef);
        // Both levels go with the tp half, so a stop without it leaves them at their defaults.
        out.extremum = price(stop.extremum);
        out.level = price(stop.level);
    }
    const uint8_t market = security->m_byMarket;
    if ((market == 4 || market == 5) && body.expDate != 0) {
        DaysToDateText(static_cast<uint32_t>(body.expDate) / 86400, b.expDateText.data(), b.expDateText.size());
    }
    // A negative number becomes 0, as the cast would make a huge order number of it.
    b.linkedOrderNo = body.linkedOrderNo > 0 ? static_cast<uint64_t>(body.linkedOrderNo) : 0;
    PutValidBeforeText(b.validityText, static_cast<uint32_t>(body.validBefore));
    b.active = IsStopListedActive(stop.status) ? 1 : 0;
    b.closed = IsClosedStop(stop.status) ? 1 : 0;
    b.status17or20 = stop.status == 17 || stop.status == 20 ? 1 : 0;
    Put(b.unionCode, UnionCodeOf(stores, body.client));
    out.transactionId = stop.transactionId;
    // The state text for a stop order without a result text is written by the messages.
    out.result = stop.result;
    out.acceptTime = static_cast<uint32_t>(stop.acceptTime);
    out.withdrawTime = static_cast<uint32_t>(stop.withdrawTime);
    out.allTradeNo = static_cast<uint64_t>(stop.allTradeNo);
    out.activeOrderNo = static_cast<uint64_t>(stop.activeOrderNo);
    out.status = stop.status;
    out.author = stop.author;
    out.canceller = stop.canceller;
    return true;
}

// The security id is passed beside the working record, which names its security by code. If that
// id is unknown, the market bit and the currency keep their defaults and the rest is still filled.
void FillWebStop(const CacheStores& stores, const tagCWebStop& in, CWebStop& out, uint16_t secId) {
    out = CWebStop{};
    out.base = in.base;
    out.transactionId = in.transactionId;
    PutResultText(out.result, in.result);
    PutTimeText(out.acceptTimeText, in.acceptTime);
    PutTimeText(out.withdrawTimeText, in.withdrawTime);
    out.extremum = in.extremum;
    out.level = in.level;
    out.allTradeNo = in.allTradeNo;
    out.activeOrderNo = in.activeOrderNo;
    const int32_t zoneOffset = stores.session.zoneOffset;
    out.acceptTimeAtServer = AtServer(in.acceptTime, zoneOffset);
    out.withdrawTimeAtServer = AtServer(in.withdrawTime, zoneOffset);
    if (const CSecurity* security = stores.securities.Get(secId)) {
        out.marketBit = MarketToBit(security->m_byMarket, security->m_bySecType);
        std::string currency;
        // The currency depends on the board, whose id is found back from the code that Stop2WEB
        // wrote.
        security->GetCurrencyTextOfBoard(currency, false, stores.lists.FindBoardByCode(in.base.boardCode.data()));
        Put(out.currency, currency);
    }
    out.author = in.author;
}

// Follows the same steps as ListStops, with a filter on the order kind and both conversion stages
// in the loop. Results are appended to `out`.
bool GetWebOrders(const CacheStores& stores, const CWebQuery& query, std::vector<CWebOrder>& out) {
    std::vector<uint32_t> clients;
    const CClient* single = nullptr;
    if (!QueryClients(stores, query, query.unionMode != 0, clients, single)) return false;
    for (const uint32_t client : clients) {
        for (const uint32_t id : stores.orders.ClientOrderIds(client)) {
            const CTradeOrder& order = *stores.orders.Find(id);
            // Orders of other kinds are left out before the remaining filters, whatever the query
            // asks for.
            if (order.kind != 1 && order.kind != 10 && order.kind != 26) continue;
            if (query.secId != 65535 && order.body.secId != query.secId) continue;
            if (query.boardId != 65534 && order.body.boardId != query.boardId) continue;
            if (!Included(query, OrderGroups(order)) || Seen(query, id, order.version)) continue;
            tagCWebOrder working;
            // One order with an unknown security makes the whole query return false, with the
            // earlier ones already in `out`.
            if (!Order2WEB(stores, order, working, single)) return false;
            CWebOrder flat;
            FillWebOrder(stores, working, flat);
            out.push_back(flat);
            Remember(query, id, order.version);
        }
    }
    ForgetLeft(
        query, [&](uint32_t id) { return stores.orders.Find(id); }, OrderGroups);
    return true;
}

bool GetWebStops(const CacheStores& stores, const CWebQuery& query, std::vector<CWebStop>& out) {
    // Each stop passes through a working record of its own, and its security id goes along for the
    // market bit and the currency.
    return ListStops(stores, query, query.unionMode != 0, out,
                     [&](const CTradeStop& stop, const CClient* client, CWebStop& record) {
                         tagCWebStop working;
                         if (!Stop2WEB(stores, stop, working, client)) return false;
                         FillWebStop(stores, working, record, stop.body.secId);
                         return true;
                     });
}

bool GetWebStopDetails(const CacheStores& stores, const CWebQuery& query, std::vector<tagCWebStop>& out) {
    // Union mode is off whatever the query says, so its id is read as a client or as the
    // client-set marker. The working records are given out directly, with times as numbers and
    // result texts in both languages.
    return ListStops(stores, query, false, out,
                     [&](const CTradeStop& stop, const CClient* client, tagCWebStop& record) {
                         return Stop2WEB(stores, stop, record, client);
                     });
}

}  // namespace qxa
