// The negotiated, OTC and multileg events and the bilateral transaction bodies
// of the test server, byte for byte as written out by hand from their layouts:
// packed numbers (low four bits and byte count in the first byte, the rest
// little-endian), big-endian words, texts ended by a zero byte.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "testserver/EventWriting.h"
#include "testserver/MultilegEvents.h"
#include "testserver/NegotiatedEvents.h"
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

Bytes Framed(uint8_t code, const Bytes& body) {
    return Cat({{code, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())}, body});
}

const Bytes kBob12 = {0x62, 0x6F, 0x62, 0, 0, 0, 0, 0, 0, 0, 0, 0};

NegotiatedOrderEvent Negotiated(uint8_t status) {
    NegotiatedOrderEvent o;
    o.security = 1;
    o.board = 1;
    o.client = 2;
    o.side = 'B';
    o.price = 100;
    o.quantity = 5;
    o.brokerRef = "R";
    o.author = "al";
    o.orderNo = 42;
    o.status = status;
    o.time = 1000;
    o.counterparty = "bob";
    o.matchRef = "M1";
    o.kind = 5;
    o.commission = 3;
    o.balance = 5;
    o.activationTime = 1000;
    return o;
}

Bytes NegotiatedBytes(uint8_t status, const Bytes& commission) {
    return Cat({{26,   0x70,                             // code, transaction id 7
                 0x00, 0x01, 0x00,   0x01, 0x20,         // security 1, board 1, client 2
                 0x42, 0x41, 0x06,   0x00, 0x50,         // 'B', price 100, yield 0, quantity 5
                 0x52, 0x00, 0x61,   0x6C, 0x00,         // "R", author "al"
                 0xA1, 0x02, status, 0x81, 0x3E, 0x00},  // order 42, status, time 1000, in/out 0
                kBob12,                                  // counterparty, 12 bytes
                {0x4D, 0x31, 0x00, 0x00, 0x00,           // match "M1", second price 0, settle code ""
                 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,     // value, figure 1, repo rate, figure 1, kind 5, byte
                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,     // repo value, second, term, three discounts
                 0x00, 0x00, 0x00},                      // block securities, settle char, withdraw time
                commission,                              // only while active
                {0x50, 0x00, 0x00, 0x00, 0x00,           // balance 5, figures
                 0x81, 0x3E, 0x00, 0x00}});              // activation 1000, figure 4, tail byte
}

TEST(BilateralEvents, ANegotiatedOrderCarriesItsCommissionOnlyWhileActive) {
    EXPECT_EQ(EncodeNegotiatedOrder(7, Negotiated(8)), NegotiatedBytes(8, {0x30}));
    EXPECT_EQ(EncodeNegotiatedOrder(7, Negotiated(11)), NegotiatedBytes(11, {}));
}

TEST(BilateralEvents, ChangesOfNegotiatedAndOtcOrders) {
    NegotiatedChange n;
    n.transactionId = 7;
    n.status = 11;
    n.activationTime = 1000;
    EXPECT_EQ(EncodeNegotiatedChange(n), (Bytes{27, 0x70, 0x0B, 0x00, 0x00, 0x81, 0x3E}));

    OtcChange o;
    o.transactionId = 7;
    o.status = 9;
    o.withdrawTime = 1000;
    o.balance = 5;
    o.client = 2;
    EXPECT_EQ(EncodeOtcChange(o), (Bytes{89, 0x70, 0x09, 0x81, 0x3E, 0x50, 0x00, 0x00, 0x20, 0x00, 0x00}));
}

TEST(BilateralEvents, AnOtcOrder) {
    OtcOrderEvent o;
    o.security = 1;
    o.board = 1;
    o.client = 2;
    o.orderNo = 42;
    o.time = 1000;
    o.status = 8;
    o.author = "al";
    o.side = 'S';
    o.price = 100;
    o.quantity = 5;
    o.balance = 5;
    o.firstFirm = "bob";
    EXPECT_EQ(EncodeOtcOrder(7, o), (Bytes{88,   0x70, 0x00, 0x01, 0x00, 0x01, 0x20,  // id, security, board, client
                                           0xA1, 0x02, 0x81, 0x3E, 0x08,              // order 42, time, status
                                           0x61, 0x6C, 0x00, 0x53, 0x00,              // "al", 'S', ref ""
                                           0x41, 0x06, 0x50, 0x50,                    // price, quantity, balance
                                           0x00, 0x00, 0x00,                          // withdraw, expiry, origin
                                           0x62, 0x6F, 0x62, 0x00, 0x00, 0x00}));     // "bob", "", in/out 0
}

MultilegOrderEvent Multileg(size_t legs) {
    MultilegOrderEvent o;
    o.transactionId = 7;
    o.number = 3;
    o.client = 2;
    o.status = 8;
    o.price = 100;
    o.balance = 5;
    for (size_t i = 0; i < legs; ++i)
        o.legs.push_back({static_cast<uint16_t>(i + 1), i % 2 ? 'S' : 'B', static_cast<int32_t>(i + 1), 0});
    return o;
}

const Bytes kMultilegHead = {0x70, 0x30, 0x00, 0xFF, 0xFF, 0x20,  // id 7, number 3, "", no security, client 2
                             0x42, 0x00, 0x00, 0x00, 0x00,        // 'B', option, "", figures 1 and 2
                             0x00, 0x00, 0x08, 0x41, 0x06, 0x50,  // word 1, status 8, price 100, balance 5
                             0x00, 0x00, 0x00, 0x00, 0x00};       // figure 3, "", figure 4, word 2

TEST(BilateralEvents, MultilegLegsEndWithANoLegMarkUnlessThereAreFour) {
    const Bytes first = {0x00, 0x01, 0x42, 0x10, 0x00};
    const Bytes second = {0x00, 0x02, 0x53, 0x20, 0x00};
    const Bytes third = {0x00, 0x03, 0x42, 0x30, 0x00};
    const Bytes fourth = {0x00, 0x04, 0x53, 0x40, 0x00};
    EXPECT_EQ(EncodeMultilegOrder(Multileg(2)), Framed(117, Cat({kMultilegHead, first, second, {0xFF, 0xFF}})));
    EXPECT_EQ(EncodeMultilegOrder(Multileg(4)), Framed(117, Cat({kMultilegHead, first, second, third, fourth})));
    EXPECT_THROW(EncodeMultilegOrder(Multileg(5)), std::invalid_argument);

    MultilegChange c;
    c.transactionId = 7;
    c.status = 11;
    EXPECT_EQ(EncodeMultilegChange(c), Framed(118, {0x70, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00}));

    MultilegTradeEvent t;
    t.numberA = 9;
    t.numberB = 7;
    t.client = 2;
    t.quantity = 5;
    t.legs.push_back({1, 'B', 1, 100});
    EXPECT_EQ(EncodeMultilegTrade(t), Framed(119, {0x90, 0x70, 0x00, 0x00, 0x00, 0x00,  // numbers, figure, word, ""
                                                   0xFF, 0xFF, 0x20, 0x42, 0x00, 0x50,  // no security, 2, 'B', 0, 5
                                                   0x00,                                // long text ""
                                                   0x00, 0x01, 0x42, 0x10, 0x41, 0x06,  // leg: 1, 'B', ratio 1, 100
                                                   0xFF, 0xFF}));
}

TransactionRequest Read(const Bytes& body, bool marketOne = false) {
    CSocketStream s;
    EXPECT_TRUE(s.SetExternalData(body.data(), static_cast<uint32_t>(body.size())));
    return ReadTransaction(s, [&](uint16_t) { return marketOne; });
}

// The head every negotiated and REPO body opens with: security 1, board 1, client 2, 'S', then "bob" in 12 bytes.
const Bytes kDealHead = Cat({{0x00, 0x01, 0x00, 0x01, 0x20, 0x53}, kBob12});

TEST(BilateralEvents, TheBodiesOfTheBilateralKindsAreRead) {
    // Kind 4: price 100, quantity 5, ref "R", match "M1", settle "", refund 0, order value 26.
    const TransactionRequest deal =
        Read(Cat({{4}, kDealHead, {0x41, 0x06, 0x50, 0x52, 0x00, 0x4D, 0x31, 0x00, 0x00, 0x00, 0xA1, 0x01}}));
    ASSERT_TRUE(deal.decoded);
    EXPECT_EQ(deal.negotiated.counterparty, "bob");
    EXPECT_EQ(deal.negotiated.side, 'S');
    EXPECT_EQ(deal.negotiated.price, 100);
    EXPECT_EQ(deal.negotiated.quantity, 5);
    EXPECT_EQ(deal.negotiated.brokerRef, "R");
    EXPECT_EQ(deal.negotiated.matchRef, "M1");
    EXPECT_EQ(deal.negotiated.orderValue, 26);

    // Kind 5: ..., refund 0, repo rate 7, second price 100; no unconditional byte.
    const TransactionRequest repo =
        Read(Cat({{5}, kDealHead, {0x41, 0x06, 0x50, 0x00, 0x00, 0x00, 0x00, 0x70, 0x41, 0x06}}));
    ASSERT_TRUE(repo.decoded);
    EXPECT_EQ(repo.negotiated.repoRate, 7);
    EXPECT_EQ(repo.negotiated.secondPrice, 100);

    // Kind 14: quantity 5, ref "", settle "", rate 7, value 26, term 3, discounts 1 2 4, 'Y', match "";
    // the refund rate 9 follows on a security of market 1 only.
    const Bytes valueRepo =
        Cat({{14}, kDealHead, {0x50, 0x00, 0x00, 0x70, 0xA1, 0x01, 0x30, 0x10, 0x20, 0x40, 0x59, 0x00}});
    const TransactionRequest other = Read(valueRepo);
    ASSERT_TRUE(other.decoded);
    EXPECT_EQ(other.negotiated.value, 26);
    EXPECT_EQ(other.negotiated.repoTerm, 3);
    EXPECT_EQ(other.negotiated.upperDiscount, 4);
    EXPECT_EQ(other.negotiated.blockSecurities, 'Y');
    EXPECT_FALSE(Read(valueRepo, true).decoded);
    const TransactionRequest marketOne = Read(Cat({valueRepo, {0x90}}), true);
    ASSERT_TRUE(marketOne.decoded);
    EXPECT_EQ(marketOne.negotiated.refundRate, 9);

    // Kind 21: the counterparty in at most 7 characters.
    const TransactionRequest otc =
        Read({21, 0x00, 0x01, 0x00, 0x01, 0x20, 0x42, 0x62, 0x6F, 0x62, 0x00, 0x41, 0x06, 0x50, 0x00});
    ASSERT_TRUE(otc.decoded);
    EXPECT_EQ(otc.negotiated.counterparty, "bob");
    EXPECT_EQ(otc.negotiated.side, 'B');

    // Kind 7: four trade entries, also unused ones.
    const TransactionRequest report = Read({7, 0x50, 0x42, 0x60, 0x53, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(report.decoded);
    EXPECT_EQ(report.reportTrades[0], std::make_pair(int64_t{5}, 'B'));
    EXPECT_EQ(report.reportTrades[1], std::make_pair(int64_t{6}, 'S'));
    EXPECT_EQ(report.reportTrades[2].first, 0);
    EXPECT_FALSE(Read({7, 0x50, 0x42, 0x60, 0x53}).decoded);

    for (const uint8_t kind : {6, 8, 22}) {
        const TransactionRequest cancel = Read({kind, 0x70});
        ASSERT_TRUE(cancel.decoded) << int(kind);
        EXPECT_EQ(cancel.target, 7u);
    }
    // Kind 31 ends with its kill byte.
    const TransactionRequest multileg = Read({31, 0x70, 0x01});
    ASSERT_TRUE(multileg.decoded);
    EXPECT_EQ(multileg.target, 7u);
    EXPECT_EQ(multileg.cancel.kill, 1);
    EXPECT_FALSE(Read({31, 0x70}).decoded);
}

TEST(BilateralEvents, AcceptancesOfTheBilateralKinds) {
    struct Case {
        uint8_t kind;
        Bytes bytes;
    };
    const Case cases[] = {
        {4, {0x00, 0x70, 0x81, 0x3E}},
        {5, {0x00, 0x70, 0x81, 0x3E}},
        {14, {0x00, 0x70, 0x81, 0x3E}},
        {21, {0x00, 0x70, 0x81, 0x3E}},
        {7, {0x00, 0x70, 0x81, 0x3E}},
        {6, {0x00}},
        {8, {0x00}},
        {22, {0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](CSocketStream& s) { return WriteAcceptance(s, c.kind, 7, 1000, 16); }), c.bytes)
            << int(c.kind);
}

}  // namespace
