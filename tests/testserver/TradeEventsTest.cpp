// The own trade (event 4), the US-form trade and report events (46 to 49) and
// the stop order's event (84) the test server sends, byte for byte as written out by hand from their layouts: packed
// numbers (low four bits, sign and byte count in the first byte, the rest
// little-endian), big-endian words, texts ended by a zero byte, doubles as
// their eight bytes, low first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testserver/StopEvents.h"
#include "testserver/TradeEvents.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Framed(uint8_t code, const Bytes& body) {
    return Cat({{code, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())}, body});
}

OwnTradeEvent PlainTrade() {
    OwnTradeEvent t;
    t.security = 1;
    t.board = 2;
    t.client = 3;
    t.tradeNo = 5;
    t.orderNo = 42;
    t.time = 1000;
    t.side = 'S';
    t.brokerRef = "R1";
    t.price = 15030;
    t.quantity = 12;
    t.value = 180360;
    return t;
}

const Bytes kPlainHead = {0x00, 0x01, 0x00, 0x02, 0x30,                // security 1, board 2, client 3
                          0x00, 0x50, 0xA1, 0x02,                      // trade type 0, trade 5, order 42
                          0x81, 0x3E, 0x53,                            // time 1000, 'S'
                          0x52, 0x31, 0x00,                            // "R1"
                          0x62, 0xAB, 0x03};                           // price 15030
const Bytes kTails = {0x00, 0x00, 0x00,                                // tail bytes, the bypass mark
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // the double 0
                      0x00, 0x00};                                     // letter, amount

TEST(TradeEvents, PlainOwnTradeGolden) {
    const Bytes body = Cat({kPlainHead,
                            {0x00, 0x00,         // no groups
                             0xC0,               // quantity 12
                             0x82, 0x08, 0x2C,   // value 180360
                             0x00, 0x00, 0x00},  // commission 0, no second code, no settlement code
                            kTails});
    EXPECT_EQ(OwnTradeFlags(PlainTrade()), 0);
    EXPECT_EQ(EncodeOwnTrade(PlainTrade()), Framed(0x04, body));
}

TEST(TradeEvents, OwnTradeEveryGroupGolden) {
    OwnTradeEvent t = PlainTrade();
    t.yield = OwnTradeEvent::Yield{7, 9};
    t.commission = 1;
    t.secondCode = "K";
    t.groupA = std::array<int32_t, 3>{1, 2, 3};
    t.settleCode = "Y0";
    t.settlement = OwnTradeEvent::Settlement{4, 5, 6, 7, 8, 9, {1, 2, 3, 4}, 'X'};
    t.groupB = OwnTradeEvent::GroupB{1, 2, 3};
    t.groupC = OwnTradeEvent::GroupC{0x0102, 4};
    t.sessionNumber = 6;
    t.groupD = 7;
    t.tail = {1, 2, 3};
    t.tailDouble = 1.0;
    t.tailLetter = 'L';
    t.tailAmount = 5;
    t.milliseconds = 500;
    t.venue = "V";
    const Bytes body = Cat({kPlainHead, {0x01, 0xFF,                          // every group
                                         0x70,                                // yield 7
                                         0xC0, 0x82, 0x08, 0x2C,              // quantity 12, value 180360
                                         0x90,                                // accrued interest 9
                                         0x10, 0x4B, 0x00,                    // commission 1, second code "K"
                                         0x10, 0x20, 0x30,                    // group A
                                         0x59, 0x30, 0x00,                    // settlement code "Y0"
                                         0x40, 0x50, 0x60, 0x70, 0x80, 0x90,  // settlement date to repo back value
                                         0x10, 0x20, 0x30, 0x40, 0x58,        // its four values and letter
                                         0x10, 0x20, 0x30,                    // group B
                                         0x01, 0x02, 0x40,                    // group C
                                         0x60, 0x07,                          // session 6, group D
                                         0x01, 0x02, 0x03,                    // tail bytes
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
                                         0x4C, 0x50,                                      // 'L', 5
                                         0x01, 0xF4,                                      // 500 ms
                                         0x56, 0x00}});                                   // venue "V"
    EXPECT_EQ(OwnTradeFlags(t), 0x1FF);
    EXPECT_EQ(EncodeOwnTrade(t), Framed(0x04, body));
}

// A firm code: exactly 12 bytes, the text padded with zero bytes.
Bytes Code(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.resize(12, 0x00);
    return out;
}

TEST(TradeEvents, UsTradeGolden) {
    UsTradeEvent t;
    t.security = 1;
    t.board = 2;
    t.client = 3;
    t.tradeNo = 5;
    t.tradeDate = 20000;
    t.settleDate = 20001;
    t.side = 'B';
    t.price = 15030;
    t.quantity = 12;
    t.volume = 180360;
    t.settleCode = "Y0";
    t.firm = "F1";
    t.counterparty = "CP0123456789XYZ";  // cut to its 12 bytes
    t.linked = 7;
    t.status = 'M';
    t.brokerRef = "R";
    t.matchTime = 36000;
    t.settleValues = {1, 2, 3, 4};
    t.tradeKind = 'T';
    t.commission = 9;
    t.accruedInterest = 3;
    t.orderNo = 42;
    t.settled = 'Y';
    t.value6 = 6;
    const Bytes expected = Cat({{0x2E,                                // code 46, no size
                                 0x00, 0x01, 0x00, 0x02, 0x30, 0x50,  // security 1, board 2, client 3, trade 5
                                 0x02, 0xE2, 0x04, 0x12, 0xE2, 0x04,  // dates 20000 and 20001
                                 0x42, 0x62, 0xAB, 0x03,              // 'B', price 15030
                                 0xC0, 0x82, 0x08, 0x2C,              // quantity 12, volume 180360
                                 0x59, 0x30, 0x00},                   // settlement code "Y0"
                                Code("F1"),
                                Code("CP0123456789"),
                                Code(""),
                                {0x70, 0x00, 0x4D,                 // linked 7, second linked 0, status 'M'
                                 0x52, 0x00,                       // "R"
                                 0x00, 0x00, 0x00, 0x00,           // repo trade, values 1, second price
                                 0x02, 0xCA, 0x08,                 // match time 36000
                                 0x00, 0x00, 0x10, 0x00,           // amount 1, repo value, value 1, back value
                                 0x20, 0x30, 0x40,                 // settlement values 2 to 4
                                 0x00, 0x00, 0x54, 0x90,           // letters, kind 'T', commission 9
                                 0x00, 0x00, 0x00, 0x00,           // amounts 2, letter 2, value 2
                                 0x00, 0x00, 0x00, 0x00,           // amounts 3
                                 0x30, 0x00, 0xA1, 0x02,           // accrued 3, letter 3, order 42
                                 0x00, 0x59, 0x00, 0x00,           // value 3, settled 'Y', clearing, value 4
                                 0x00, 0x00, 0x00, 0x00, 0x60}});  // amounts 5, value 5, amount 6, value 6
    EXPECT_EQ(EncodeUsTrade(t), expected);
}

TEST(TradeEvents, UsTradeUpdateGolden) {
    UsTradeUpdate u;
    u.tradeNo = 5;
    u.side = 'S';
    EXPECT_EQ(EncodeUsTradeUpdate(u), (Bytes{0x2F, 0x50, 0x53, 0x00}));  // mask 0: nothing follows
    u.linked = 1;
    u.secondLinked = 2;
    u.status = 'P';
    u.matchTime = 3;
    EXPECT_EQ(EncodeUsTradeUpdate(u), (Bytes{0x2F, 0x50, 0x53, 0x0F, 0x10, 0x20, 0x50, 0x30}));
    u.linked.reset();
    u.secondLinked.reset();
    u.matchTime.reset();
    EXPECT_EQ(EncodeUsTradeUpdate(u), (Bytes{0x2F, 0x50, 0x53, 0x04, 0x50}));
}

TEST(TradeEvents, ReportAndItsUpdateGolden) {
    ReportEvent r;
    r.transactionId = 7;
    r.security = 1;
    r.board = 2;
    r.reportNo = 5;
    r.time = 1000;
    r.firm = "F1";
    r.inOut = 1;
    r.counterparty = "CP";
    r.quantity = 12;
    r.volume = 180360;
    r.status = 'O';
    r.author = "bob";
    r.type = 'A';
    r.kind = 'K';
    const Bytes expected = Cat({{0x30, 0x70, 0x00, 0x01, 0x00, 0x02,  // code 48, id 7, security 1, board 2
                                 0x50, 0x81, 0x3E},                   // report 5, time 1000
                                Code("F1"),
                                {0x01},  // in-out
                                Code("CP"),
                                Code(""),
                                {0xC0, 0x82, 0x08, 0x2C,        // quantity 12, volume 180360
                                 0x4F, 0x62, 0x6F, 0x62, 0x00,  // status 'O', author "bob"
                                 0x00, 0x00, 0x00,              // commission, withdraw time, value
                                 0x41, 0x4B}});                 // type 'A', kind 'K'
    EXPECT_EQ(EncodeReport(r), expected);
    EXPECT_EQ(EncodeReportUpdate({7, 'W', 1000}), (Bytes{0x31, 0x70, 0x57, 0x81, 0x3E}));
}

TEST(StopEvents, PlacedStopLossGolden) {
    StopChange c;
    c.transactionId = 7;
    c.status = kStopWatching;
    c.security = 1;
    c.board = 2;
    c.client = 3;
    c.side = 'S';
    c.options = kStopLossPresent;
    c.validBefore = 0;
    c.author = "alice";
    c.acceptTime = 1000;
    c.linkedOrderNo = 0;
    c.stopLossPrice = 90;
    c.stopLossActivation = 95;
    c.stopLossGuardTime = 0;
    c.stopLossQuantity = 3;
    c.stopLossBrokerRef = "SL";
    c.expiry = 0;
    EXPECT_EQ(StopChangeMask(c), 0x103FFF01u);
    const Bytes body = {0x70,                                // transaction 7
                        0x14, 0xF0, 0xFF, 0x03, 0x01,        // mask 0x103FFF01
                        0x01,                                // watching
                        0x00, 0x01, 0x00, 0x02, 0x30, 0x53,  // security 1, board 2, client 3, 'S'
                        0x00, 0x01, 0x00,                    // options: the stop-loss; valid before 0
                        0x61, 0x6C, 0x69, 0x63, 0x65, 0x00,  // author "alice"
                        0x81, 0x3E, 0x00,                    // accept time 1000, no linked order
                        0xA1, 0x05, 0xF1, 0x05,              // order price 90, activation 95
                        0x00, 0x30, 0x53, 0x4C, 0x00,        // guard time 0, quantity 3, "SL"
                        0x00};                               // expiry 0
    EXPECT_EQ(EncodeStop(c), Framed(0x54, body));
}

TEST(StopEvents, ChangedFieldsGolden) {
    StopChange c;
    c.transactionId = 7;
    c.takeProfitExtremum = 1;
    c.takeProfitLevel = 2;
    c.withdrawTime = 3;
    c.canceller = "bob";
    c.activeOrderNo = 4;
    c.allTradeNo = 5;
    c.details = StopChange::Details{kStopWatching, {}, ""};  // details of no status: nothing
    c.takeProfitCorrection = 1;
    c.takeProfitSpread = 2;
    c.takeProfitActivation = 3;
    c.takeProfitGuardTime = 4;
    c.takeProfitQuantity = 5;
    c.takeProfitBrokerRef = "TP";
    c.figure29 = 6;
    c.routingScheme = 7;
    EXPECT_EQ(StopChangeMask(c), 0x6FC000FEu);
    const Bytes body = {0x70,                          // transaction 7
                        0xE4, 0x0F, 0x00, 0xFC, 0x06,  // the mask
                        0x10, 0x20, 0x30,              // extremum, level, withdraw time
                        0x62, 0x6F, 0x62, 0x00,        // canceller "bob"
                        0x40, 0x50,                    // active order, all-trade number
                        0x10, 0x20, 0x30, 0x40, 0x50,  // correction, spread, activation, guard time, quantity
                        0x54, 0x50, 0x00,              // "TP"
                        0x60, 0x07};                   // figure 29, routing scheme 7
    EXPECT_EQ(EncodeStop(c), Framed(0x54, body));
}

// The status details carry what the status calls for: a denial's code, its
// sub-broker mark and both figures in the stop form; a rejection's text.
TEST(StopEvents, StatusDetailsGolden) {
    struct Case {
        const char* what;
        StopChange::Details details;
        Bytes bytes;
    };
    const Case cases[] = {
        {"denial 9: both figures", {kStopDenied, {9, 150000, 3, "", std::nullopt}, ""}, {0x09, 0x02, 0x9F, 0x24, 0x30}},
        {"denial 7 with its mark", {kStopDenied, {7, 3, 0, "", uint8_t{1}}, ""}, {0x07, 0x01, 0x30}},
        {"denial 30: its text", {kStopDenied, {30, 0, 0, "No", std::nullopt}, ""}, {0x1E, 0x4E, 0x6F, 0x00}},
        {"rejection", {kStopRejected, {}, "Off"}, {0x4F, 0x66, 0x66, 0x00}},
    };
    for (const Case& k : cases) {
        StopChange c;
        c.transactionId = 1;
        c.status = k.details.status;
        c.details = k.details;
        EXPECT_EQ(EncodeStop(c), Framed(0x54, Cat({{0x10, 0x11, 0x08, k.details.status}, k.bytes}))) << k.what;
    }
}

}  // namespace
