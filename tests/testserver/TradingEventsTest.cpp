// The order events, the transaction result and the transaction reply the test
// server sends, byte for byte as written out by hand from their layouts:
// packed numbers (low four bits, sign and byte count in the first byte, the
// rest little-endian), big-endian words, texts ended by a zero byte.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "testserver/EventWriting.h"
#include "testserver/OrderEvents.h"
#include "testserver/TradingRequest.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The code and the big-endian size of the body that follows.
Bytes Framed(uint8_t code, const Bytes& body) {
    return Cat({{code, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())}, body});
}

OrderBodyEvent PlainOrder() {
    OrderBodyEvent b;
    b.security = 1;
    b.board = 1;
    b.client = 2;
    b.side = 'B';
    b.price = 15030;
    b.quantity = 12;
    b.brokerRef = "R1";
    b.author = "alice";
    b.acceptTime = 1000;
    b.orderNo = 42;
    b.status = 8;
    b.time = 1000;
    b.balance = 12;
    return b;
}

const Bytes kPlainBody = {0x70,                                // transaction id 7
                          0x00, 0x01, 0x00, 0x01, 0x20,        // security 1, board 1, client 2
                          0x42, 0x00, 0x62, 0xAB, 0x03,        // 'B', flags 0, price 15030
                          0x00, 0x00, 0xC0,                    // presence 0, quantity 12
                          0x52, 0x31, 0x00, 0x00,              // "R1", no condition
                          0x61, 0x6C, 0x69, 0x63, 0x65, 0x00,  // author "alice"
                          0x81, 0x3E, 0xA1, 0x02, 0x08,        // accept time 1000, order number 42, status 8 (active)
                          0x81, 0x3E, 0xC0, 0x00, 0x00,        // time 1000, balance 12, no canceller, percent 0
                          0x00, 0x00, 0x00, 0x00, 0x00,        // tail bytes up to the order type
                          0x00, 0x00};

TEST(TradingEvents, OrderNewAndRenewGolden) {
    EXPECT_EQ(EncodeOrderNew(7, PlainOrder()), Framed(0x03, kPlainBody));
    EXPECT_EQ(EncodeOrderRenew(7, PlainOrder()), Framed(0x3A, kPlainBody));
    // A removal is the id and the security 65535 alone.
    EXPECT_EQ(EncodeOrderRemoval(7), (Bytes{0x3A, 0x00, 0x03, 0x70, 0xFF, 0xFF}));
    OrderBodyEvent removal = PlainOrder();
    removal.security = kRemovedOrder;
    EXPECT_THROW(EncodeOrderNew(7, removal), std::invalid_argument);
}

TEST(TradingEvents, OrderEveryPresenceGroupGolden) {
    OrderBodyEvent b;
    b.security = 1;
    b.board = 2;
    b.client = 3;
    b.side = 'S';
    b.flags = 4;
    b.yield = -1;
    b.quantity = 5;
    b.condition = {3, 5, 16, -1, 1, 7};
    b.value = OrderBodyEvent::Value{100, 'T', "S1"};
    b.author = "al";
    b.orderNo = 16;
    b.status = 9;
    b.balance = 2;
    b.canceller = "bo";
    b.percent = -16;
    b.withdrawTime = 7;
    b.commission = 15;
    b.secondPair = OrderBodyEvent::Pair{5, 'X'};
    b.expiry = OrderBodyEvent::Expiry{16, 5};
    b.hidden = 2;
    b.routingScheme = 240;
    b.tail = {1, 2, 3, 4, 0, 6, 7};
    b.milliseconds = OrderBodyEvent::Milliseconds{500, 999};
    EXPECT_EQ(OrderPresence(b), 0x1FF);
    EXPECT_EQ(EncodeOrderNew(1, b),
              Framed(0x03, {0x10,                                      // transaction id 1
                            0x00, 0x01, 0x00, 0x02, 0x30,              // security 1, board 2, client 3
                            0x53, 0x04, 0x00, 0x01, 0xFF,              // 'S', market order, price 0, presence 0x1FF
                            0x18, 0x50, 0x00,                          // yield -1, quantity 5, no reference
                            0x03, 0x50, 0x01, 0x01, 0x18, 0x01,        // ASK at 5 from 16 forever, within position
                            0x70,                                      // one-cancels-all 7
                            0x41, 0x06,                                // value 100
                            0x61, 0x6C, 0x00, 0x00, 0x01, 0x01,        // author "al", accept 0, order number 16
                            0x09, 0x00, 0x20,                          // status 9 (cancelled), time 0, balance 2
                            0x62, 0x6F, 0x00, 0x09, 0x01,              // canceller "bo", percent -16
                            0x54, 0x53, 0x31, 0x00,                    // settlement 'T' "S1"
                            0x70, 0xF0, 0x50, 0x58,                    // withdrawn at 7, commission 15, pair 5 'X'
                            0x01, 0x01, 0x50,                          // expiry 16, origin order 5
                            0x20, 0xF0,                                // hidden 2, routing 240
                            0x01, 0x02, 0x03, 0x04, 0x00, 0x06, 0x07,  // tail bytes, order type 0
                            0x01, 0xF4, 0x03, 0xE7}));                 // milliseconds 500 and 999
}

// A denied order carries its code and the figures of the code, after the
// expiry group; the order form never sends the first figure of 9, 17, 19, 21.
TEST(TradingEvents, DeniedOrderFiguresGolden) {
    const Bytes head = {0x10, 0x00, 0x01, 0x00, 0x01, 0x10, 0x42, 0x00, 0x50, 0x00, 0x00,
                        0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00};
    const Bytes tail(7, 0x00);
    struct Case {
        Refusal denial;
        Bytes bytes;
    };
    const Case cases[] = {
        {{1, 0, 0, "", std::nullopt}, {0x01}},
        {{1, 0, 0, "", uint8_t{3}}, {0x01, 0x03}},  // the sub-broker byte first
        {{7, 16, 0, "", std::nullopt}, {0x07, 0x01, 0x01}},
        {{8, 5, -1, "", std::nullopt}, {0x08, 0x50, 0x18}},
        {{9, 5, 7, "", std::nullopt}, {0x09, 0x70}},
        {{23, 5, 7, "", std::nullopt}, {0x17, 0x70}},
        {{30, 5, 7, "no", std::nullopt}, {0x1E, 0x6E, 0x6F, 0x00}},
        {{33, 5, 7, "", std::nullopt}, {0x21}},
    };
    for (const Case& c : cases) {
        OrderBodyEvent b;
        b.security = 1;
        b.board = 1;
        b.client = 1;
        b.price = 5;
        b.quantity = 1;
        b.status = 4;
        b.balance = 1;
        b.denial = c.denial;
        EXPECT_EQ(EncodeOrderNew(1, b), Framed(0x03, Cat({head, c.bytes, tail}))) << int(c.denial.code);
    }
}

TEST(TradingEvents, RejectedOrderAndRepoTailGolden) {
    OrderBodyEvent b;
    b.security = 1;
    b.board = 1;
    b.client = 1;
    b.price = 5;
    b.quantity = 1;
    b.status = 6;
    b.balance = 1;
    b.rejection = "bad";
    const Bytes head = {0x10, 0x00, 0x01, 0x00, 0x01, 0x10, 0x42, 0x00, 0x50, 0x00, 0x00,
                        0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x10, 0x00, 0x00};
    EXPECT_EQ(EncodeOrderNew(1, b), Framed(0x03, Cat({head, {0x62, 0x61, 0x64, 0x00}, Bytes(7, 0x00)})));

    b.rejection.clear();
    b.status = 8;
    b.tail[4] = 'R';
    b.repo = {1, 2, 3, 4, 5, 6};
    Bytes active = head;
    active[17] = 0x08;
    EXPECT_EQ(EncodeOrderNew(1, b), Framed(0x03, Cat({active,
                                                      {0x00, 0x00, 0x00, 0x00, 0x52},        // order type 'R'
                                                      {0x10, 0x20, 0x30, 0x40, 0x50, 0x60},  // the repo figures
                                                      {0x00, 0x00}})));
}

TEST(TradingEvents, OrderModifyGolden) {
    OrderChange cancelled;
    cancelled.transactionId = 7;
    cancelled.status = 9;
    cancelled.canceller = "bob";
    cancelled.withdrawTime = 1000;
    EXPECT_EQ(OrderChangeMask(cancelled), 0x141u);
    EXPECT_EQ(EncodeOrderModify(cancelled),
              (Bytes{0x10, 0x00, 0x0C, 0x70, 0x00, 0x00, 0x01, 0x41,  // id 7, mask 0x141 as four bytes
                     0x09, 0x62, 0x6F, 0x62, 0x00, 0x81, 0x3E}));     // status 9, "bob", withdrawn at 1000

    OrderChange all;
    all.transactionId = 1;
    all.status = 11;
    all.orderNo = 42;
    all.time = 16;
    all.price = 5;
    all.yield = -1;
    all.balance = 0;
    all.canceller = "";
    all.quantity = 12;
    all.withdrawTime = 7;
    all.commission = 15;
    all.details = OrderChange::Details{4, {7, 16, 0, "", std::nullopt}, ""};
    all.condition = OrderCondition{1, 5, 0, 0, 0, 0};
    all.hidden = 1;
    all.repoFigure = 2;
    all.repoValue = 3;
    all.withdrawMilliseconds = 500;
    EXPECT_EQ(OrderChangeMask(all), 0xFFFFu);
    EXPECT_EQ(EncodeOrderModify(all),
              Framed(0x10, {0x10, 0x00, 0x00, 0xFF, 0xFF,        // id 1, every bit
                            0x0B, 0xA1, 0x02, 0x01, 0x01,        // status 11, number 42, time 16
                            0x50, 0x18, 0x00, 0x00, 0xC0,        // price 5, yield -1, balance 0, "", 12
                            0x70, 0xF0,                          // withdrawn at 7, commission 15
                            0x07, 0x01, 0x01,                    // denied 7 with its figure 16
                            0x01, 0x50, 0x00, 0x00, 0x00, 0x00,  // BID at 5
                            0x10, 0x20, 0x30, 0x01, 0xF4}));     // hidden, repo figures, 500 ms

    // The details follow the status they are for: a text for 6, nothing for others.
    OrderChange rejected;
    rejected.transactionId = 1;
    rejected.details = OrderChange::Details{6, {}, "x"};
    EXPECT_EQ(EncodeOrderModify(rejected), Framed(0x10, {0x10, 0x00, 0x00, 0x04, 0x00, 0x78, 0x00}));
    rejected.details = OrderChange::Details{8, {}, "x"};
    EXPECT_EQ(EncodeOrderModify(rejected), Framed(0x10, {0x10, 0x00, 0x00, 0x04, 0x00}));
}

TEST(TradingEvents, TransactionResultGolden) {
    struct Case {
        TransactionResultEvent result;
        Bytes bytes;
    };
    const TransactionResultEvent::Expiration none{};
    const Case cases[] = {
        {{1, 1, "", 7, 5, none}, {0x0F, 0x01, 0x01, 0x00, 0x70}},               // new order: no balance unless crossed
        {{1, 4, "x", 7, 5, none}, {0x0F, 0x01, 0x04, 0x78, 0x00, 0x70, 0x50}},  // cross: the new balance
        {{30, 4, "", 7, 5, none}, {0x0F, 0x1E, 0x04, 0x00, 0x70}},              // a multileg order has none
        {{2, 2, "no", 7, 5, none}, {0x0F, 0x02, 0x02, 0x6E, 0x6F, 0x00, 0x70}},
        {{19, 1, "", 7, 5, none}, {0x0F, 0x13, 0x01, 0x00, 0x70}},
        {{31, 1, "", 7, 5, none}, {0x0F, 0x1F, 0x01, 0x00, 0x70}},
        {{12, 1, "", 7, 5, {0x0102, 5, -1, 16}}, {0x0F, 0x0C, 0x01, 0x00, 0x70, 0x01, 0x02, 0x50, 0x18, 0x01, 0x01}},
        {{3, 1, "", 7, 5, none}, {0x0F, 0x03, 0x01, 0x00}},  // no id: the client refuses the kind
        {{20, 1, "", 7, 5, none}, {0x0F, 0x14, 0x01, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeTransactionResult(c.result), c.bytes) << int(c.result.kind);
}

TEST(TradingEvents, TransactionReplyGolden) {
    auto bytes = [](const std::function<bool(CSocketStream&)>& write) { return Written(write); };
    // Acceptances: the id, the accept time and, for a new order, the packet id.
    EXPECT_EQ(bytes([](CSocketStream& s) { return WriteAcceptance(s, 1, 7, 1000, 16); }),
              (Bytes{0x00, 0x70, 0x81, 0x3E, 0x01, 0x01}));
    EXPECT_EQ(bytes([](CSocketStream& s) { return WriteAcceptance(s, 19, 0xFFFFFFFFu, 0, 16); }),
              (Bytes{0x00, 0xF4, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}));  // the id is unsigned in its 64 bits
    EXPECT_EQ(bytes([](CSocketStream& s) { return WriteAcceptance(s, 2, 7, 1000, 16); }), (Bytes{0x00}));

    // Refusals: the sub-broker byte only when the session has them and the kind names one.
    const Refusal money{8, 150000, 3, "", uint8_t{1}};
    EXPECT_EQ(bytes([&](CSocketStream& s) { return WriteRefusal(s, 1, money, true); }),
              (Bytes{0x08, 0x01, 0x02, 0x9F, 0x24, 0x30}));
    EXPECT_EQ(bytes([&](CSocketStream& s) { return WriteRefusal(s, 1, money, false); }),
              (Bytes{0x08, 0x02, 0x9F, 0x24, 0x30}));
    EXPECT_EQ(bytes([&](CSocketStream& s) { return WriteRefusal(s, 2, money, true); }),
              (Bytes{0x08, 0x02, 0x9F, 0x24, 0x30}));
    // A stop's refusal of 9 brings the first figure as well.
    const Refusal securities{9, 5, 7, "", std::nullopt};
    EXPECT_EQ(bytes([&](CSocketStream& s) { return WriteRefusal(s, 20, securities, false); }),
              (Bytes{0x09, 0x50, 0x70}));
    EXPECT_EQ(bytes([&](CSocketStream& s) { return WriteRefusal(s, 1, securities, false); }), (Bytes{0x09, 0x70}));
}

}  // namespace
