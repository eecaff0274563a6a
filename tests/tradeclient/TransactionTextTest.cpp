// The signed transaction text of every kind, written out by hand, dated with a
// fixed moment: the day 19.12.2026 and the local clock 10:15:30.
#include "tradeclient/transactions/TransactionText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "model/TradeCodes.h"
#include "platform/CodePage.h"

namespace qxa {
namespace {

using namespace std::string_literals;

// The first member is midnight of the day and the second is the local clock, both in seconds:
// 1797675330 - 1797638400 = 36930 = 10 h 15 min 30 s. The headers expected below take DATE and
// TIME from this value, so changing it means changing Header() and the cover texts too.
constexpr TextMoment kMoment{1797638400, 1797675330};  // 19.12.2026 00:00:00 and 10:15:30
// Unsigned here, while the body fields that take it are cast to int32_t; the value is below 2^31,
// so the cast leaves it unchanged.
constexpr uint32_t k20Dec0930 = 1797759000;            // 20.12.2026 09:30:00
// The extra hour puts the moment inside the day, so the expected EXPIRATION_DATE=31.12.2026 also
// shows that the time of day is dropped from that key.
constexpr int32_t k31Dec = 1798675200 + 3600;          // 31.12.2026 01:00:00

// Copies text into a fixed character array. The array is zeroed first, so a shorter text is
// followed by zero bytes; a longer one is cut at N, and a text of N characters or more leaves no
// terminating zero.
template <std::size_t N>
void Set(std::array<char, N>& field, std::string_view text) {
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), N));
}

// The looked-up names shared by the cases. Each case gets its own copy and may change it, so one
// case can't leak into the next. With this security a price of 12345 is written 123.45; once the
// security is reset, the same kind of number is written without decimals.
TransactionFacts Facts() {
    TransactionFacts f;
    f.serverVersion = 64;
    f.security = TransactionSecurity{"SEC1", "MKT", 1, 2};
    f.boardCode = "BRD1";
    f.clientCode = "C1";
    f.venueText = "AUTO";
    return f;
}

// A body with its three ids, side and quantity set and the rest left at the defaults. The ids
// matter mainly as zero or not zero: the codes in the text come from Facts(), but boardId 0
// suppresses the board code even when the facts hold one.
COrderBody Order(char side, int64_t quantity) {
    COrderBody o;
    o.secId = 1;
    o.boardId = 2;
    o.client = 3;
    o.buySell = side;
    o.quantity = quantity;
    return o;
}

// The expected start of the text for trader T1 at kMoment. ID=42 is fixed because EveryKind starts
// its counter at 41. The closing semicolon belongs to the header, so a kind part begins directly
// with its first key.
std::string Header(std::string_view name) {
    return "DATE=19.12.2026;TRADER=T1;TIME=10:15:30;ID=42;TRANSACTION="s + std::string(name) + ";";
}

// One row of the table: build changes a fresh transaction and its facts, and the two strings are
// the expected results. transaction goes through Header(), while kindPart is what AppendKindPart
// must add after it, with no semicolon at the end.
struct TextCase {
    const char* name;
    std::function<void(CTransaction&, TransactionFacts&)> build;
    std::string transaction;  // the name after "TRANSACTION="
    std::string kindPart;
};

// Key order is part of the expectation, since whole strings are compared, and it differs between
// kinds: SETTLECODE follows MATCHREF in a negotiated repo but precedes it in NEW_EXT_REPO_ORDER. A
// new kind needs its own row here.
const TextCase kTexts[] = {
    {"plain limit buy",
     [](CTransaction& t, TransactionFacts&) {
         // The smallest order: VENUE, PROPERTY, REF and the condition keys are absent because
         // their fields are unset, yet HIDDEN=0 is still written.
         t.kind = TRN_NEWORDER;
         t.order = Order('B', 5);
         t.order.price = 12345;
     },
     "NEW_ORDER", "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;PRICE=123.45;VOLUME=5;HIDDEN=0"},
    {"market sell with every optional key",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEWORDER;
         t.order = Order('S', 10);
         t.order.venue = 240;
         t.order.hidden = 3;
         // PROP_MARKET_PRICE does two things: it adds MarketPrice to the PROPERTY list, joined
         // with "+", and it removes the PRICE key altogether.
         t.order.flags = PROP_CANCEL_BALANCE | PROP_MARKET_PRICE | PROP_USE_CREDIT;
         Set(t.order.brokerRef, "R1");
         t.order.expDate = k31Dec;
         t.order.condition = COND_COV_UP;
         // For COND_COV_UP the value is a percentage in tenths, so 25 becomes 2.5%. Other
         // conditions read the same field differently, as a time or as a price.
         t.order.conditionValue = 25;
         t.order.validAfter = static_cast<int32_t>(k20Dec0930);
         // -1 stands for no end and is written FOREVER; a positive value is written as date and
         // time, and 0 leaves the key out of an order.
         t.order.validBefore = -1;
         t.order.withinPos = 1;
         t.order.ocoId = 7;
     },
     "NEW_ORDER",
     "EXCHANGE=MKT;BOARD=BRD1;VENUE=AUTO;ISIN=SEC1;CLIENT=C1;BUYSELL=SELL;VOLUME=10;HIDDEN=3;"
     "PROPERTY=CancelBalance+MarketPrice+UseCredit;REF=R1;EXPIRATION_DATE=31.12.2026;CONDITION=COV_UP;"
     "COND_VALUE=2.5%;COND_VALID_AFTER=20.12.2026 09:30:00;COND_VALID_BEFORE=FOREVER;COND_WITHIN_POSITION=YES;"
     "COND_ONE_CANCEL_ALL_ID=7"},
    {"time condition, no board, the largest volume",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEWORDER;
         // 4294967295 is 2^32 - 1, so a volume handled as a signed 32-bit number would come out as
         // -1.
         t.order = Order('B', 4294967295);
         // Board id 0 drops the BOARD key here, although the facts still carry BRD1.
         t.order.boardId = 0;
         t.order.condition = COND_TIME;
         // Under COND_TIME the condition value is a moment, written as date and time instead of a
         // number.
         t.order.conditionValue = static_cast<int32_t>(k20Dec0930);
         t.order.validBefore = static_cast<int32_t>(k20Dec0930);
     },
     "NEW_ORDER",
     "EXCHANGE=MKT;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;PRICE=0.00;VOLUME=4294967295;HIDDEN=0;CONDITION=TIME;"
     "COND_VALUE=20.12.2026 09:30:00;COND_VALID_BEFORE=20.12.2026 09:30:00"},
    {"price condition of an unknown security",
     [](CTransaction& t, TransactionFacts& f) {
         f.security.reset();
         t.kind = TRN_NEWORDER;
         t.order = Order('B', 1);
         t.order.price = 7;
         t.order.condition = COND_LAST_DOWN;
         t.order.conditionValue = 12345;
     },
     "NEW_ORDER",
     "EXCHANGE=???;BOARD=BRD1;ISIN=???;CLIENT=C1;BUYSELL=BUY;PRICE=7;VOLUME=1;HIDDEN=0;CONDITION=LAST_DOWN;"
     "COND_VALUE=12345"},
    {"security without a code, market without a name",
     [](CTransaction& t, TransactionFacts& f) {
         f.security->code.clear();
         f.security->marketName.clear();
         t.kind = TRN_NEWORDER;
         t.order = Order('B', 1);
         t.order.flags = PROP_MARKET_PRICE;
     },
     "NEW_ORDER",
     "EXCHANGE=???;BOARD=BRD1;ISIN=????????????;CLIENT=C1;BUYSELL=BUY;VOLUME=1;HIDDEN=0;PROPERTY=MarketPrice"},
    {"cancel of a conditional order names its transaction",
     [](CTransaction& t, TransactionFacts& f) {
         // This flag changes both the transaction name and the number taken from the target: the
         // first member, 77, instead of the second, 9001, used by the next case.
         f.conditionalCancel = true;
         f.target = TransactionTarget{77, 9001};
         t.kind = TRN_CANCELORDER;
     },
     "CANCEL_COND_ORDER", "EXCHANGE=MKT;ORDERNO=77"},
    {"cancel of an active order names its exchange number",
     [](CTransaction& t, TransactionFacts& f) {
         f.target = TransactionTarget{77, 9001};
         t.kind = TRN_CANCELORDER;
     },
     "CANCEL_ORDER", "EXCHANGE=MKT;ORDERNO=9001"},
    {"cancel of an order not in the cache",
     [](CTransaction& t, TransactionFacts& f) {
         f.security.reset();
         t.kind = TRN_CANCELORDER;
         // The id in the transaction isn't used as a fallback: without a target in the facts,
         // ORDERNO stays empty. TRN_CANCELSTOP differs, as it writes targetTransactionId itself.
         t.targetTransactionId = 77;
     },
     "CANCEL_ORDER", "EXCHANGE=???;ORDERNO="},
    {"group cancel of one security, client and market",
     [](CTransaction& t, TransactionFacts& f) {
         // The group cancel takes its EXCHANGE from this name, not from the security's market name
         // MKT.
         f.groupMarketName = "GM";
         t.kind = TRN_ZAP;
         // With all nine low bits set, both side bits 0x004 and 0x008 are on, and the two together
         // give BUYSELL={all}.
         t.groupFlags = 0x1FF;
     },
     "CANCEL_ORDER_GROUP",
     "ACTIVE=YES;CONDITIONAL=YES;EXCHANGE=GM;ISIN=SEC1;CLIENT=C1;BUYSELL={all};AUTHOR={all};STOPORDERS=YES"},
    {"group cancel of the trader's own buy orders",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_ZAP;
         // Only the buy bit is set. The security, client and market filters are off, so their keys
         // read {all} even though the facts hold values for them, and AUTHOR falls back to the
         // trader, T1.
         t.groupFlags = 0x004;
     },
     "CANCEL_ORDER_GROUP",
     "ACTIVE=NO;CONDITIONAL=NO;EXCHANGE={all};ISIN={all};CLIENT={all};BUYSELL=BUY;AUTHOR=T1;STOPORDERS=NO"},
    {"group cancel, sell side",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_ZAP;
         // The counterpart of the case above: 0x008 alone changes BUYSELL to SELL and nothing
         // else.
         t.groupFlags = 0x008;
     },
     "CANCEL_ORDER_GROUP",
     "ACTIVE=NO;CONDITIONAL=NO;EXCHANGE={all};ISIN={all};CLIENT={all};BUYSELL=SELL;AUTHOR=T1;STOPORDERS=NO"},
    {"negotiated order without a price",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEWRPSORDER;
         t.order = Order('S', 10);
         // In this kind a zero board id leaves an empty BOARD= in the text, unlike NEW_ORDER,
         // which drops the key.
         t.order.boardId = 0;
         Set(t.order.cpFirmId, "FIRM");
         Set(t.order.matchRef, "MR");
         Set(t.order.settleCode, "T0");
         // Rate and value are both held in hundredths: 150 becomes 1.50 and 12345 becomes 123.45.
         // The price is left at 0, and for this kind that omits PRICE.
         t.order.refundRate = 150;
         t.order.orderValue = 12345;
     },
     "NEW_RPS_ORDER",
     "EXCHANGE=MKT;BOARD=;ISIN=SEC1;CLIENT=C1;BUYSELL=SELL;CPFIRMID=FIRM;VOLUME=10;MATCHREF=MR;SETTLECODE=T0;"
     "REFUNDRATE=1.50;ORDERVALUE=123.45"},
    {"negotiated repo always has a price",
     [](CTransaction& t, TransactionFacts& f) {
         // UNCONDITIONAL=YES needs both this mode and the order's own flag; the next case sets the
         // flag without the mode and gets no such key.
         f.serverModeM = true;
         t.kind = TRN_NEWRPSREPO;
         // The price stays 0 and is still written as PRICE=0.00, where the negotiated order above
         // leaves it out. MATCHREF and SETTLECODE are likewise written when empty.
         t.order = Order('B', 10);
         Set(t.order.cpFirmId, "FIRM");
         Set(t.order.brokerRef, "R");
         t.order.repoRate = 125;
         t.order.price2 = 200;
         t.order.unconditional = 1;
     },
     "NEW_REPO_ORDER",
     "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;CPFIRMID=FIRM;PRICE=0.00;VOLUME=10;REF=R;MATCHREF=;"
     "SETTLECODE=;REPORATE=1.25;PRICE2=2.00;UNCONDITIONAL=YES"},
    {"negotiated repo outside mode m",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEWRPSREPO;
         t.order = Order('B', 10);
         // Has no effect on the text, because serverModeM is off in Facts(). REPORATE and PRICE2
         // are missing for another reason: they are 0.
         t.order.unconditional = 1;
     },
     "NEW_REPO_ORDER",
     "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;CPFIRMID=;PRICE=0.00;VOLUME=10;MATCHREF=;SETTLECODE="},
    {"cancel negotiated order",
     [](CTransaction& t, TransactionFacts& f) {
         f.target = TransactionTarget{5, 9001};
         t.kind = TRN_CANCELRPSORDER;
     },
     "CANCEL_RPS_ORDER", "EXCHANGE=MKT;ORDERNO=9001"},
    {"report: the list stops at the first number below 1",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEWREPORT4;
         // The 9 after the 0 must not appear: the list ends at the first number below 1 instead of
         // skipping it. Each number is paired with the kind at the same index, giving 5(A)+7(B).
         t.order.tradeNo = {5, 7, 0, 9};
         t.order.tradeKind = {'A', 'B', 'C', 'D'};
     },
     "NEW_REPORT", "EXCHANGE=MKT;TRADENO=5(A)+7(B)"},
    {"cancel report",
     [](CTransaction& t, TransactionFacts& f) {
         // The transaction id of the target is 0, which doesn't matter here: the exchange number
         // 333 is what gets written.
         f.target = TransactionTarget{0, 333};
         t.kind = TRN_CANCELREPORT4;
     },
     "CANCEL_REPORT", "EXCHANGE=MKT;ORDERNO=333"},
    {"auction order: value in hundredths",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_AUCTION_MKT_ORDER;
         t.order = Order('B', 0);
         // 12 is written as 12.00, so this kind doesn't divide by 100 as the repo does, where a
         // value of 50000 becomes 500.00. The side and the zero quantity aren't written at all.
         t.order.value = 12;
     },
     "NEW_AUCT_ORDER", "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;VALUE=12.00"},
    {"auction order: value 0",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_AUCTION_MKT_ORDER;
         t.order = Order('B', 0);
         // The value is left at 0, which keeps the key but empties it (VALUE=) instead of writing
         // 0.00. The reference, when set, stands before it.
         Set(t.order.brokerRef, "R");
     },
     "NEW_AUCT_ORDER", "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;REF=R;VALUE="},
    {"new expiration",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEW_EXPIRATION;
         t.order = Order('B', 10);
     },
     "NEW_EXPIRATION", "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;VOLUME=10"},
    {"update expiration: the packet id taken as signed",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_UPDATE_EXPIRATION;
         t.order = Order('B', 10);
         // The unsigned 0xFFFFFFFF is written through a signed 32-bit reading, hence ORDERNO=-1
         // and not 4294967295.
         t.order.packetId = 0xFFFFFFFF;
     },
     "UPDATE_EXPIRATION", "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;VOLUME=10;ORDERNO=-1"},
    {"repo",
     [](CTransaction& t, TransactionFacts& f) {
         f.serverModeM = true;
         t.kind = TRN_NEWEXTREPO;
         t.order = Order('B', 10);
         Set(t.order.cpFirmId, "FIRM");
         Set(t.order.brokerRef, "R");
         Set(t.order.settleCode, "T0");
         Set(t.order.matchRef, "MR");
         // With a known security the rate and the discounts have two decimals: 1234 becomes 12.34,
         // and 100 and 250 become 1.00 and 2.50. The lower discount and the refund rate are left
         // at 0 and have no keys.
         t.order.repoRate = 1234;
         t.order.value = 50000;
         t.order.repoTerm = 7;
         t.order.startDiscount = 100;
         t.order.upperDiscount = 250;
         t.order.blockSecurities = 'Y';
         t.order.unconditional = 1;
     },
     "NEW_EXT_REPO_ORDER",
     "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;CPFIRMID=FIRM;VOLUME=10;REF=R;SETTLECODE=T0;"
     "REPORATE=12.34;REPOORDERVALUE=500.00;REPOTERM=7;STARTDISCOUNT=1.00;UPPERDISCOUNT=2.50;BLOCKSECURITIES=Y;"
     "MATCHREF=MR;UNCONDITIONAL=YES"},
    {"repo with a counterparty client, unknown security: rates with 4 decimals, a zero byte signed",
     [](CTransaction& t, TransactionFacts& f) {
         // Losing the security also changes the scale of the repo rate and the discounts to four
         // decimals: 12345 becomes 1.2345 and 1 becomes 0.0001. The refund rate keeps two, so 5
         // becomes 0.05.
         f.security.reset();
         f.counterpartyClientCode = "C2";
         f.serverModeM = true;
         t.kind = TRN_NEWEXTCREPO;
         t.order = Order('S', 1);
         t.order.refundRate = 5;
         t.order.repoRate = 12345;
         t.order.lowerDiscount = 1;
         // Gives no key in this kind, although serverModeM is on as well. blockSecurities is left
         // unset, and its zero byte goes into the text as a real character; the expected value is
         // therefore built as a std::string with '\0' added, because a plain C string would end
         // there.
         t.order.unconditional = 1;
     },
     "NEW_EXT_CREPO_ORDER",
     "EXCHANGE=???;BOARD=BRD1;ISIN=???;CLIENT=C1;BUYSELL=SELL;CPFIRMID=;VOLUME=1;SETTLECODE=;REFUNDRATE=0.05;"
     "REPORATE=1.2345;LOWERDISCOUNT=0.0001;BLOCKSECURITIES="s +
         '\0' + ";CPCLIENT=C2"},
    {"complex report",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_COMPLEX_REPORT;
         // All four slots are filled, so the list ends with the array and not at a number below 1.
         t.order.tradeNo = {1, 2, 3, 4};
         t.order.tradeKind = {'A', 'B', 'C', 'D'};
     },
     "NEW_EXT_COMPLEX_REPORT", "EXCHANGE=MKT;TRADENO=1(A)+2(B)+3(C)+4(D)"},
    {"cancel trades without a first trade",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CANCEL_TRADES;
         // The first number is already below 1, so the list is empty although a 2 follows.
         t.order.tradeNo = {0, 2, 0, 0};
     },
     "CANCEL_TRADES", "EXCHANGE=MKT;TRADENO="},
    {"simple clearing",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_SIMPLECLEARING;
         // Only the first trade is written for this kind: 7(B) is a valid entry and still doesn't
         // appear.
         t.order.tradeNo = {5, 7, 0, 0};
         t.order.tradeKind = {'A', 'B', 0, 0};
     },
     "SIMPLE_CLEARING", "EXCHANGE=MKT;TRADENO=5(A)"},
    {"move keeping the volume",
     [](CTransaction& t, TransactionFacts&) {
         // The move flag is left at 0, which is written OldVolume and suppresses VOLUME, so the
         // quantity 3 set below is ignored.
         t.kind = TRN_MOVE_ORDER;
         t.order.orderNo = 9001;
         t.order.quantity = 3;
     },
     "MOVE_ORDER", "EXCHANGE=MKT;FLAGS=OldVolume;ORDERNO=9001;PRICE=0.00"},
    {"move with a volume",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_MOVE_ORDER;
         // Flag 2 is written CancelOnly, and with it the volume is written as well.
         t.order.moveFlag = 2;
         t.order.orderNo = 9001;
         t.order.price = 150;
         t.order.quantity = 3;
     },
     "MOVE_ORDER", "EXCHANGE=MKT;FLAGS=CancelOnly;ORDERNO=9001;PRICE=1.50;VOLUME=3"},
    {"move with an unnamed flag",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_MOVE_ORDER;
         // A flag without a name leaves FLAGS= empty but still counts as other than 0, so VOLUME=3
         // is written. The order number, left at 0, gives an empty ORDERNO=.
         t.order.moveFlag = 7;
         t.order.quantity = 3;
     },
     "MOVE_ORDER", "EXCHANGE=MKT;FLAGS=;ORDERNO=;PRICE=0.00;VOLUME=3"},
    {"stop-loss by market, quantity in percent",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_STOP;
         // A stop is read from its own body, t.stop, and not from t.order; the client code still
         // comes from the facts.
         CStopBody& s = t.stop;
         s.secId = 1;
         s.boardId = 2;
         s.venue = 240;
         s.buySell = 'S';
         s.slPresent = 1;
         s.slActivationPrice = 10000;
         s.slOrderPrice = 9000;
         // By market replaces the price: SL_PRC=MarketPrice is written and the 9000 above is
         // ignored.
         s.slByMarket = 1;
         s.slGuardTime = 30;
         s.slBrokerRef = "SL";
         // slQuantityInLots is unset, so the quantity is a percentage in hundredths: 5000 becomes
         // 50.00%. By market and in percent raise the mask from the 1 of a plain stop-loss in lots
         // to 7.
         s.slQuantity = 5000;
         s.expDate = k31Dec;
     },
     "NEW_STOP",
     "EXCHANGE=MKT;BOARD=BRD1;VENUE=AUTO;ISIN=SEC1;CLIENT=C1;BUYSELL=SELL;SLTP_MASK=7;STOP_VALID_BEFORE=0;"
     "SL_ACTIVATION_PRC=100.00;SL_PRC=MarketPrice;SL_GUARDTIME=30;SL_REF=SL;SL_VOLUME=50.00%;"
     "EXPIRATION_DATE=31.12.2026"},
    {"take-profit with a percent correction and an absolute spread",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_STOP;
         CStopBody& s = t.stop;
         s.secId = 1;
         s.buySell = 'B';
         // For a stop, -1 is again FOREVER, but an unset value is written as STOP_VALID_BEFORE=0,
         // where an order would drop its key.
         s.validBefore = -1;
         s.linkedOrderNo = 9001;
         s.tpPresent = 1;
         s.tpActivationPrice = 12345;
         // Makes the quantity a plain count, so 7 is written without decimals or a percent sign.
         s.tpQuantityInLots = 1;
         s.tpQuantity = 7;
         // tpCorrectionFlag is unset, so 150 is a percentage, 1.50%. The spread below has its flag
         // set and is a price amount: 25 becomes 0.25.
         s.tpCorrection = 150;
         s.tpGuardSpreadFlag = 1;
         s.tpGuardSpread = 25;
     },
     "NEW_STOP",
     "EXCHANGE=MKT;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;SLTP_MASK=272;STOP_VALID_BEFORE=FOREVER;LINKEDORDER_NO=9001;"
     "TP_ACTIVATION_PRC=123.45;TP_GUARDTIME=0;TP_REF=;TP_VOLUME=7;TP_CORRECTION=1.50%;TP_GUARDSPREAD=0.25"},
    {"take-profit by market, a dated stop, sl and tp",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_STOP;
         CStopBody& s = t.stop;
         s.secId = 1;
         s.buySell = 'B';
         s.validBefore = static_cast<int32_t>(k20Dec0930);
         // A linked order number below 1 is treated as none, so LINKEDORDER_NO is left out.
         s.linkedOrderNo = -3;
         s.slPresent = 1;
         // A stop-loss quantity of 0 in lots is written as an empty SL_VOLUME=, while the
         // take-profit quantity, 0 in percent, leaves the bare sign in TP_VOLUME=%.
         s.slQuantityInLots = 1;
         s.slOrderPrice = 5;
         s.tpPresent = 1;
         s.tpByMarket = 1;
         // With the flag set the correction is an amount, so 20 becomes 0.20 without a percent
         // sign, the opposite reading to the case above.
         s.tpCorrectionFlag = 1;
         s.tpCorrection = 20;
         // Ignored, because tpByMarket makes the guard spread MarketPrice.
         s.tpGuardSpread = 3;
     },
     "NEW_STOP",
     "EXCHANGE=MKT;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;SLTP_MASK=113;STOP_VALID_BEFORE=20.12.2026 09:30:00;"
     "SL_ACTIVATION_PRC=0.00;SL_PRC=0.05;SL_GUARDTIME=0;SL_REF=;SL_VOLUME=;TP_ACTIVATION_PRC=0.00;TP_GUARDTIME=0;"
     "TP_REF=;TP_VOLUME=%;TP_CORRECTION=0.20;TP_GUARDSPREAD=MarketPrice"},
    {"over-the-counter order always has a price",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_NEWOTCORDER;
         t.order = Order('B', 10);
         // The counterparty is written under the key TO in this kind, not under CPFIRMID.
         Set(t.order.cpFirmId, "CP");
     },
     "NEW_FORTS_OTC_ORDER", "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;TO=CP;PRICE=0.00;VOLUME=10"},
    {"cancel over-the-counter order",
     [](CTransaction& t, TransactionFacts& f) {
         f.target = TransactionTarget{77, 9001};
         t.kind = TRN_CANCELOTCORDER;
     },
     "CANCEL_FORTS_OTC_ORDER", "EXCHANGE=MKT;ORDERNO=9001"},
    {"cancel stop",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CANCELSTOP;
         // Written directly as ORDERNO=55, with no target needed in the facts.
         t.targetTransactionId = 55;
     },
     "CANCEL_STOPORDER", "EXCHANGE=MKT;ORDERNO=55"},
    {"central counterparty repo order: good-till-cancel is not named",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CCP_REPO_ORDER;
         t.order = Order('B', 10);
         t.order.boardId = 0;
         // The flags aren't 0, so PROPERTY is written, but this flag has no name in the list and
         // the key stays empty.
         t.order.flags = PROP_GOOD_TILL_CANCEL;
         t.order.price = 100;
         t.order.value = 100;
     },
     "CCP_REPO_ORDER", "EXCHANGE=MKT;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;PRICE=1.00;VOLUME=10;PROPERTY=;ORDERVALUE=1.00"},
    {"central counterparty repo",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CCP_REPOM;
         // The rate, value, term and discount are left at 0 and are all written, unlike in
         // NEW_EXT_REPO_ORDER, which drops the discounts that are 0.
         t.order = Order('B', 10);
         Set(t.order.cpFirmId, "FIRM");
         Set(t.order.settleCode, "T0");
         Set(t.order.matchRef, "MR");
     },
     "CCP_REPOM",
     "EXCHANGE=MKT;BOARD=BRD1;ISIN=SEC1;CLIENT=C1;BUYSELL=BUY;CPFIRMID=FIRM;VOLUME=10;SETTLECODE=T0;REPORATE=0.00;"
     "REPOORDERVALUE=0.00;REPOTERM=0;DISCOUNT=0.00;MATCHREF=MR"},
    {"small exchange deal: two semicolons after the name",
     [](CTransaction& t, TransactionFacts&) {
         // The kind part of this text starts with its own semicolon, right after the one that ends
         // the header, and it has no EXCHANGE or ISIN key.
         t.kind = TRN_SMALL_ETS;
         t.order = Order('S', 10);
         Set(t.order.currency, "USD");
     },
     "SMALL_ETS", ";CLIENT=C1;CURRENCY=USD;BUYSELL=SELL;VOLUME=10"},
    {"multileg order: the header alone", [](CTransaction& t, TransactionFacts&) { t.kind = TRN_MULTILEG; }, "MULTILEG",
     ""},
    {"cancel multileg order: the header alone",
     [](CTransaction& t, TransactionFacts&) { t.kind = TRN_CANCEL_MULTILEG; }, "CANCEL_MULTILEG", ""},
};

// Building and appending are checked separately: the constructor must write the header and take
// the id, and AppendKindPart must add the body without stepping the counter again. The checks are
// EXPECT, so one wrong text doesn't hide the others, and c.name tells which case failed.
TEST(TransactionText, EveryKind) {
    for (const TextCase& c : kTexts) {
        CTransaction t;
        TransactionFacts f = Facts();
        c.build(t, f);
        // The counter is stepped before use, so 41 gives id 42, the number fixed in Header().
        uint32_t counter = 41;
        TransactionText text(t, f, "T1", kMoment, counter);
        EXPECT_EQ(text.Bytes(), Header(c.transaction)) << c.name << ": the header stands before the body";
        text.AppendKindPart(t, f);
        EXPECT_EQ(text.Bytes(), Header(c.transaction) + c.kindPart) << c.name;
        EXPECT_EQ(text.Id(), 42u) << c.name;
        EXPECT_EQ(counter, 42u) << c.name;
    }
}

// The counter is passed by reference and keeps its value between texts: 0xFFFFFFFD gives
// 0xFFFFFFFE for the first and 0xFFFFFFFF for the second. The latter must read 4294967295 in the
// text, where a signed number would read -1. Empty facts are enough, as only the header is built.
TEST(TransactionText, CounterStepsWithEveryTextAndIsUnsigned) {
    CTransaction t;
    t.kind = TRN_MULTILEG;
    uint32_t counter = 0xFFFFFFFD;
    EXPECT_EQ(TransactionText(t, {}, "T1", kMoment, counter).Id(), 0xFFFFFFFEu);
    TransactionText last(t, {}, "T1", kMoment, counter);
    EXPECT_EQ(last.Bytes(), "DATE=19.12.2026;TRADER=T1;TIME=10:15:30;ID=4294967295;TRANSACTION=MULTILEG;");
    EXPECT_EQ(counter, 0xFFFFFFFFu);
}

TEST(TransactionText, SecondsOfDayOfTheTextsClock) {
    EXPECT_EQ(kMoment.SecondsOfDay(), 10u * 3600 + 15 * 60 + 30);
    // One second before the epoch must count as the last second of a day, 86399. A plain C++
    // remainder would give -1, and reading -1 as an unsigned 32-bit number first would give
    // 4294967295 % 86400 = 23295.
    EXPECT_EQ((TextMoment{0, -1}).SecondsOfDay(), 86399u);
}

// The two sides differ only in id and BUYSELL. TIME is 10:00:00 even though kMoment says 10:15:30,
// so the clock isn't used for these texts.
TEST(TransactionText, ShortSaleCoverTextsInWindows1251) {
    TransactionFacts f = Facts();
    uint32_t counter = 42;
    const auto buy = ShortSaleCoverText(true, 70, f, "T1", kMoment, counter);
    const auto sell = ShortSaleCoverText(false, 70, f, "T1", kMoment, counter);
    // Both results are dereferenced below, so the test has to stop here if either text wasn't
    // built.
    ASSERT_TRUE(buy && sell);
    EXPECT_EQ(counter, 44u);
    // The market is a fixed text here, not the MKT of the facts, while the security and client
    // codes do come from them.
    const std::string tail = ";EXCHANGE=Внебиржевой рынок;ISIN=SEC1;CLIENT=C1;BUYSELL=";
    // The text is converted back to UTF-8 before comparing, since the Cyrillic literals in this
    // source aren't in the one-byte code page of the result.
    EXPECT_EQ(platform::Cp1251ToUtf8(*buy), "DATE=19.12.2026;TRADER=T1;TIME=10:00:00;ID=43;TRANSACTION=NEW_OTC_ORDER" +
                                                tail +
                                                "BUY;PRICE=Рыночная;VOLUME=70;REF=Сделка по Доп. соглашению No 1А");
    EXPECT_EQ(platform::Cp1251ToUtf8(*sell), "DATE=19.12.2026;TRADER=T1;TIME=10:00:00;ID=44;TRANSACTION=NEW_OTC_ORDER" +
                                                 tail +
                                                 "SELL;PRICE=Рыночная;VOLUME=70;REF=Сделка по Доп. соглашению No 1А");
    // One byte a letter: "В" is C2 and the closing Cyrillic "А" is C0.
    EXPECT_EQ(static_cast<uint8_t>((*buy)[buy->find("EXCHANGE=") + 9]), 0xC2);
    EXPECT_EQ(static_cast<uint8_t>(buy->back()), 0xC0);
}

// 2^32 is the first amount that no longer fits an unsigned 32-bit volume, and 4294967295 is the
// last that does. A refused amount must not use up an id, so the counter is checked before the
// last call, which succeeds.
TEST(TransactionText, CoverAmountBeyondTheVolumeFieldBuildsNoText) {
    uint32_t counter = 42;
    EXPECT_FALSE(ShortSaleCoverText(true, int64_t{1} << 32, Facts(), "T1", kMoment, counter));
    EXPECT_FALSE(ShortSaleCoverText(true, -1, Facts(), "T1", kMoment, counter));
    EXPECT_EQ(counter, 42u);
    EXPECT_TRUE(ShortSaleCoverText(true, 4294967295, Facts(), "T1", kMoment, counter));
}

}  // namespace
}  // namespace qxa
