/*
 * Turns transactions with their replies, result notices, orders and order changes into single
 * lines of text for the trade log. The Dump functions that take a CacheStores only read it, to put
 * codes and names to ids and to find price decimals, and they do not look at the trace flags
 * themselves. The event functions do: they return early while DumpsOn() is false, otherwise build
 * the text inside a cache Read and hand it to WriteDump once that Read has ended. TSTraceFlags is
 * the one piece of shared state, filled from the environment during static initialisation.
 */
#include "tradeclient/dumps/TradeDumps.h"

#include <cstdio>
#include <initializer_list>
#include <cstdlib>
#include <string_view>

#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "common/FixedText.h"
#include "model/TradeCodes.h"
#include "model/ConnectionData.h"
#include "platform/Environment.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/transactions/TransactionCodes.h"

namespace qxa {

// Atomic because DumpsOn() may load the word on one thread while another stores to it.
std::atomic<uint32_t> TSTraceFlags{TraceFlagsSetting()};

uint32_t TraceFlagsSetting() {
    const std::string text = platform::EnvironmentText("QXA_TS_TRACE_FLAGS");
    if (text.empty()) return 0;
    // Base 0 lets the prefix choose the radix: "257" and "0x101" both give 257, which turns the
    // dumps on, while a leading 0 means octal, so "0101" gives 65 and leaves them off. Text that
    // does not start with a number gives 0.
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

namespace {

std::string Number(uint32_t v) { return UIntToText(v); }
// Zero becomes an empty text, so a label written without a test of its own, such as " Bal:", then
// stands with nothing after it.
std::string Long(int64_t v) { return v == 0 ? std::string() : std::string(Int64ToText(v, 0)); }
std::string Fixed(int64_t v, uint8_t d) { return FixedToTextStatic(v, d, 0, 1); }
std::string Time(int64_t v) { return TimeText(v); }
// The whole division drops the time of day: 176400 seconds, two days and an hour, becomes day 2.
std::string Date(int64_t seconds) { return DateTimeText(seconds / 86400, 1, 0, 0, 0, 1); }

const CSecurity* SecurityOf(const CacheStores& s, uint16_t secid) { return s.securities.Get(secid); }

// Falls back in steps: the decimals of the given board, then the security's default when it has no
// such board, then 0 when the cache does not hold the security.
uint8_t PriceDecimals(const CacheStores& s, uint16_t secid, uint16_t board) {
    const CSecurity* security = SecurityOf(s, secid);
    if (!security) return 0;
    const CPit* pit = security->FindPit(board);
    return pit ? pit->decimals : security->m_defaultDecimals;
}

std::string SecurityText(const CacheStores& s, uint16_t secid, uint16_t board) {
    const CSecurity* security = SecurityOf(s, secid);
    if (!security) return "unknown";
    CMarket market;
    // The market is read only when GetMarket succeeded; otherwise the word "null" takes the place
    // of its code.
    const std::string marketName = s.lists.GetMarket(security->m_byMarket, &market) ? market.code.data() : "null";
    return marketName + ":" + s.lists.GetBoardCode(board) + ":" + security->m_code.data() + ":" +
           security->m_shortName.data();
}

std::string ClientText(const CacheStores& s, int32_t client) {
    const CClient* c = s.clients.Find(static_cast<uint32_t>(client));
    return c ? std::string(c->m_code.data()) : std::string("unknown");
}

// The fields an order body shares between the transaction and the order dumps.
void OrderFields(const CacheStores& s, const COrderBody& b, const int64_t* balance, std::string& out) {
    // Taken once from the order's own security and board, and used below for the price and for the
    // conditions that compare with a price.
    const uint8_t d = PriceDecimals(s, b.secId, b.boardId);
    out += " Symbol:" + SecurityText(s, b.secId, b.boardId);
    out += " Client:" + ClientText(s, b.client);
    out += SideDumpText(b.buySell);
    out += Number(static_cast<uint32_t>(b.quantity));
    if (b.hidden != 0) out += "(+" + Number(static_cast<uint32_t>(b.hidden)) + ")";
    // DumpOrder passes a balance; DumpTransaction passes null, since a transaction's body is
    // printed without one, and the label is then left out.
    if (balance) out += " Bal:" + Long(static_cast<int32_t>(*balance));
    out += " Price:";
    // The price field of a market order is not shown, whatever it holds.
    out += IsMarketOrder(b.flags) ? std::string("MktPrice") : Fixed(b.price, d);
    if (DumpShowsPropertyFlags(b.flags)) out += " flags:" + Number(b.flags);
    if (b.brokerRef[0] != 0) out += std::string(" Ref:") + b.brokerRef.data();
    if (b.orderValue != 0) out += " Value:" + Long(b.orderValue);
    if (b.expDate != 0) out += " ExpDate:" + Date(b.expDate);
    // Leaving here also skips WithinPos, ValidFrom, ValidFor and OCA, so those appear for
    // conditional orders alone.
    if (b.condition == COND_NONE) return;
    out += " Condition:";
    switch (b.condition) {
        case COND_BID:
        case COND_BID_OR_LAST:
        case COND_ASK:
        case COND_ASK_OR_LAST:
        case COND_LAST_UP:
        case COND_LAST_DOWN:
            out += std::string(ConditionKindName(b.condition)) + ":" + Fixed(b.conditionValue, d);
            break;
        case COND_TIME: out += "TIME:" + Time(b.conditionValue); break;
        case COND_COV_DOWN:
        // These two take one fixed decimal, not the decimals of the security's price.
        case COND_COV_UP: out += std::string(ConditionKindName(b.condition)) + ":" + Fixed(b.conditionValue, 1); break;
        default: break;
    }
    if (b.withinPos) out += " WithinPos";
    if (b.validAfter != 0) out += " ValidFrom:" + Time(b.validAfter);
    // The value is compared as an unsigned 32-bit number, so the "forever" mark is recognised
    // before the field could be printed as a time.
    if (b.validBefore != 0)
        out += " ValidFor:" + (static_cast<uint32_t>(b.validBefore) == kConditionValidForever ? std::string("Forever")
                                                                                              : Time(b.validBefore));
    if (b.ocoId != 0) out += " OCA:" + Number(b.ocoId);
}

bool OneOf(uint8_t kind, std::initializer_list<uint8_t> kinds) {
    for (const uint8_t k : kinds)
        if (k == kind) return true;
    return false;
}

// Returns the buffer so that a caller can add its first piece in the same statement. With append
// the earlier text stays in front.
std::string& Start(std::string& out, bool append) {
    if (!append) out.clear();
    return out;
}

}  // namespace

// Builds the line in three parts: login and kind, then the fields that this kind uses, then the
// reply. A kind found in none of the branches gets no middle part. A null login is written as
// empty text, and a null reply ends the line with " No RSP ".
bool DumpTransaction(const CacheStores& s, const char* login, const CTransaction& t, const CTransactionResult* reply,
                     std::string& out, bool append) {
    Start(out, append) += std::string(login ? login : "") + " Transaction:";
    out += TransactionKindDumpName(t.kind);
    const uint8_t k = t.kind;
    // These kinds act on an existing transaction, so its id is printed and the order body is not.
    if (OneOf(k, {2, 6, 8, 22, 23})) {
        if (k == TRN_CANCELORDER) {
            const CTradeOrder* order = s.orders.Find(t.targetTransactionId);
            out += " NotActive:";
            // Gives 1 only for an order that the cache holds with a status other than OS_ACTIVE.
            // An order the cache does not know gives 0, the same as an active one.
            out += order && order->status != OS_ACTIVE ? "1" : "0";
        }
        out += " OrderID:" + Number(t.targetTransactionId);
    } else if (k == TRN_CANCEL_MULTILEG) {
        out += " ML_ID:" + Number(t.targetTransactionId);
    } else if (k == TRN_MULTILEG) {
        const CTransactionLegs& m = t.legs;
        const CSecurity* head = SecurityOf(s, m.secId);
        // The legs carry no board, so the head security is shown on its primary one. With an
        // unknown security the board does not matter: SecurityText returns "unknown" before using
        // it.
        out += " Symbol:" + SecurityText(s, m.secId, head ? head->GetPrimaryBoardId() : kNoBoard);
        out += " Client:" + ClientText(s, m.client);
        out += SideDumpText(m.buySell);
        // The quantity comes from the order body, not from the legs. A negative one is shown as 0,
        // because the cast alone would turn -1 into 4294967295.
        out += Number(t.order.quantity > 0 ? static_cast<uint32_t>(t.order.quantity) : 0);
        for (const CTransactionLeg& leg : m.legs) {
            // A secId of 65535 marks the end of the legs in use; entries after it are not looked
            // at.
            if (leg.secId == 65535) break;
            const CSecurity* security = SecurityOf(s, leg.secId);
            out += "    Leg:";
            out += security ? std::string(security->m_code.data()) + ":" + security->m_shortName.data()
                            : std::string("unknown");
            out += " Side:" + std::string(SideDumpText(leg.buySell));
            // The leg's price is the stored integer, without the decimals that OrderFields
            // applies.
            out += " Qty:" + Number(leg.quantity) + " Price:" + Number(static_cast<uint32_t>(leg.price));
        }
    } else if (OneOf(k, {1, 4, 5, 10, 12, 13, 14, 15, 19, 21, 26, 27})) {
        // The body's percent figure is its refund rate.
        out += " Pct:" + Number(static_cast<uint32_t>(t.order.refundRate));
        OrderFields(s, t.order, nullptr, out);
    }
    if (!reply) {
        out += " No RSP ";
        return true;
    }
    out += " >>> Resume:" + Number(reply->resumeCode);
    // With a nonzero code the reply's orderId is printed as a plain value, Val1, beside the second
    // value and the message; the order id and time below belong to code 0.
    if (reply->resumeCode != 0) {
        out += " Sub:" + Number(reply->subBroker) + " Val1:" + Long(static_cast<int64_t>(reply->orderId)) +
               " Val2:" + Long(static_cast<int64_t>(reply->secondValue)) + " Msg:" + reply->message;
    } else if (k == TRN_ZAP) {
        out += Number(static_cast<uint32_t>(reply->ids.size())) + " orders:";
        for (size_t i = 0; i < reply->ids.size(); ++i) out += (i ? "," : "") + Number(reply->ids[i]);
    } else if (!OneOf(k, {2, 6, 8, 22, 23, 31})) {
        // Kinds in the list above end after the resume code, as no order id or time is printed for
        // them.
        out += " OrderID:" + Long(static_cast<int64_t>(reply->orderId)) + " Time:" + Time(reply->acceptTime);
        if (k == TRN_NEWORDER || k == TRN_STOP) out += " PacketID:" + Number(reply->packetId);
    }
    return true;
}

// The stores are not used, since the notice carries everything printed here; the parameter keeps
// the signature in line with the other dumps.
bool DumpTransactionResult(const CacheStores&, const char* login, const CResultNotice& n, std::string& out,
                           bool append) {
    Start(out, append) += std::string(login ? login : "") + " " + std::string(TransactionKindDumpName(n.kind));
    out += " Resume:" + std::string(TransactionResultName(n.result));
    if (!n.message.empty()) out += " Msg:" + n.message;
    // Without an id the line ends after the result and the message.
    if (!n.hasId) return true;
    // The two lists differ in the balance: a kind from this one also shows its new balance when
    // the result is TRR_CROSS. A kind in neither list prints no id, even with hasId set.
    if (OneOf(n.kind, {1, 4, 5, 7, 10, 14, 15, 16, 17, 18, 21, 26, 27})) {
        out += " ID:" + Number(n.id);
        if (n.result == TRR_CROSS) out += " New balance:" + Number(static_cast<uint32_t>(n.balance));
    } else if (OneOf(n.kind, {30, 2, 6, 8, 12, 13, 19, 22, 23, 31})) {
        out += " ID:" + Number(n.id);
    }
    return true;
}

// Order number, times, author, canceller, route and similar fields appear only when set, while Id,
// Pct, Status and Resume are written for every order. So a missing label means a zero or empty
// field.
bool DumpOrder(const CacheStores& s, const char* login, const CTradeOrder& o, std::string& out, bool append) {
    Start(out, append) += std::string(login ? login : "");
    out += o.body.condition != COND_NONE ? " CondOrder:" : " Order:";
    out += OrderEntryKindDumpName(o.kind);
    out += " Id:" + Number(o.transactionId);
    if (o.orderNo != 0) out += " No:" + Long(o.orderNo);
    out += " Pct:" + Number(static_cast<uint32_t>(o.body.refundRate));
    OrderFields(s, o.body, &o.balance, out);
    out += " Status:" + std::string(OrderStatusName(o.status));
    if (o.acceptTime != 0) out += " AcceptTime:" + Time(o.acceptTime);
    if (o.originOrderNo != 0) out += " OriginalNo:" + Long(o.originOrderNo);
    if (o.time != 0) out += " Time:" + Time(o.time);
    if (o.withdrawTime != 0) out += " WithdrawTime:" + Time(o.withdrawTime);
    if (o.author[0] != 0) out += std::string(" Author:") + o.author.data();
    if (o.canceller[0] != 0) out += std::string(" Canceler:") + o.canceller.data();
    if (o.route[0] != 0) out += std::string(" Venue:") + o.route.data();
    if (o.condStop != 0) out += " CondStop:" + Number(o.condStop);
    if (o.bypass != 0) out += " Bypass:" + Number(o.bypass);
    out += " Resume:" + Number(o.resultCode);
    // The subbroker and the two RSP values explain a nonzero result code and are left out with
    // code 0.
    if (o.resultCode != 0) out += " Subbroker:" + Long(o.subbroker) + " RSP1:" + Long(o.RSP1) + " RSP2:" + Long(o.RSP2);
    if (!o.result.empty()) out += " Msg:" + o.result;
    return true;
}

// Each mask bit selects the fields to print as "old -> new". For example, mask 0x21 has bits 0x01
// and 0x20, so a status going from 1 to 2 and a balance from 100 to 40 read " Status:1 -> 2
// Balance:100 -> 40". Fields whose bit is clear are not compared or mentioned.
bool DumpOrderModify(const CacheStores& s, const CTradeOrder* old, const CTradeOrder& now, uint32_t mask,
                     std::string& out, bool append) {
    Start(out, append) += "R_ORD_MODIFY " + Number(now.transactionId);
    if (!old) out += " !!!NOT FOUND!!! ";
    // A 32-bit mask needs at most eight hex digits and the terminator, so 16 bytes hold it.
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", mask);
    out += std::string(" Mask:0X") + hex;
    const uint8_t d = PriceDecimals(s, now.body.secId, now.body.boardId);
    // Applies one formatter to both orders, so the two sides have the same form. With a null old
    // order the left side is "No" and the formatter runs on the new one alone.
    const auto pair = [&](const char* label, auto text) {
        out += label;
        out += old ? text(*old) : std::string("No");
        out += " -> " + text(now);
    };
    if (mask & 0x0001) pair(" Status:", [](const CTradeOrder& o) { return Number(o.status); });
    if (mask & 0x0002) pair(" OrderNo:", [](const CTradeOrder& o) { return Long(o.orderNo); });
    if (mask & 0x0004) pair(" OrderTime:", [](const CTradeOrder& o) { return Time(o.time); });
    // Both prices use the decimals found for the changed order, which keeps the two figures
    // comparable.
    if (mask & 0x0008) pair(" Price:", [&](const CTradeOrder& o) { return Fixed(o.body.price, d); });
    if (mask & 0x0010) pair(" Yield:", [](const CTradeOrder& o) { return Fixed(o.body.yield, 2); });
    if (mask & 0x0020) pair(" Balance:", [](const CTradeOrder& o) { return Number(static_cast<uint32_t>(o.balance)); });
    if (mask & 0x0040) pair(" Canceler:", [](const CTradeOrder& o) { return std::string(o.canceller.data()); });
    if (mask & 0x0080)
        pair(" Quantity:", [](const CTradeOrder& o) { return Number(static_cast<uint32_t>(o.body.quantity)); });
    if (mask & 0x0100) pair(" Withdrawtime:", [](const CTradeOrder& o) { return Time(o.withdrawTime); });
    if (mask & 0x0200) pair(" Commission:", [](const CTradeOrder& o) { return Fixed(o.maxCommission, 2); });
    // What this bit prints depends on the new status: OS_DENIED shows code and message,
    // OS_REJECTED the message alone, and any other status nothing.
    if (mask & 0x0400) {
        if (now.status == OS_DENIED) pair(" Resume:", [](const CTradeOrder& o) { return Number(o.resultCode); });
        if (now.status == OS_DENIED || now.status == OS_REJECTED)
            pair(" Msg:", [](const CTradeOrder& o) { return o.result; });
    }
    // One bit covers the whole condition. Its values and times are printed as raw numbers here,
    // unlike in OrderFields.
    if (mask & 0x0800) {
        pair(" Cond:", [](const CTradeOrder& o) { return Number(o.body.condition); });
        pair(" CondVal:", [](const CTradeOrder& o) { return Number(static_cast<uint32_t>(o.body.conditionValue)); });
        pair(" ValidFrom:", [](const CTradeOrder& o) { return Number(static_cast<uint32_t>(o.body.validAfter)); });
        pair(" ValidFor:", [](const CTradeOrder& o) { return Number(static_cast<uint32_t>(o.body.validBefore)); });
        pair(" WithinPos:", [](const CTradeOrder& o) { return Number(o.body.withinPos); });
    }
    if (mask & 0x1000)
        pair(" Hidden:", [](const CTradeOrder& o) { return Number(static_cast<uint32_t>(o.body.hidden)); });
    return true;
}

void DumpOrderEvent(CEventContext& c, const char* label, const CTradeOrder& order) {
    // Tested first, so that with the dumps off an event costs neither a cache read nor the
    // building of text.
    if (!DumpsOn()) return;
    std::string text;
    // A copy of the login, taken before the cache is entered; its c_str() stays valid for the
    // whole Read.
    const std::string login = c.host.Session().traceLogin;
    c.host.Cache().Read([&](const CacheStores& s) { DumpOrder(s, login.c_str(), order, text, false); });
    WriteDump(c.host.LogLine(), label, text);
}

// The old side is read from *cached during this call, so the call has to come before the change is
// written into that object; afterwards both sides would show the same values. A null pointer is
// allowed and is reported as not found.
void DumpOrderChangeEvent(CEventContext& c, const char* label, const CTradeOrder* cached, const CTradeOrder& changed,
                          uint32_t mask) {
    if (!DumpsOn()) return;
    std::string text;
    c.host.Cache().Read([&](const CacheStores& s) { DumpOrderModify(s, cached, changed, mask, text, false); });
    WriteDump(c.host.LogLine(), label, text);
}

// Follows the same path as DumpOrderEvent, but with a fixed label.
void DumpResultEvent(CEventContext& c, const CResultNotice& notice) {
    if (!DumpsOn()) return;
    std::string text;
    const std::string login = c.host.Session().traceLogin;
    c.host.Cache().Read([&](const CacheStores& s) { DumpTransactionResult(s, login.c_str(), notice, text, false); });
    WriteDump(c.host.LogLine(), "Dump R_RES:", text);
}

void WriteDump(std::ostream& line, const char* label, const std::string& text) {
    line << label << text;
    // Flushed per record, so that a crash soon afterwards does not leave the line behind in the
    // stream's buffer.
    line.flush();
}

}  // namespace qxa
