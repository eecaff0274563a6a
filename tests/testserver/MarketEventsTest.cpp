// The market data events the test server sends, byte for byte as written out
// by hand from their layouts: packed numbers (low four bits and sign in the
// first byte), big-endian words, doubles least significant byte first.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "testserver/MarketEvents.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using Bytes = std::vector<uint8_t>;

// The yield defaults to 0 and is sent only when the last argument of EncodeBook is true, so the
// levels of a plain book can leave it out.
BookLevel Level(bool ask, int32_t price, int32_t quantity, int32_t yield = 0) {
    BookLevel l;
    l.ask = ask;
    l.price = price;
    l.quantity = quantity;
    l.yield = yield;
    return l;
}

// In a packed number the high half of the first byte is the low four bits of the magnitude, bit 3
// is the sign, and the low three bits count the further bytes, least significant first. So 10000,
// which is 0x2710, goes as 02 71 02, and -10 as the single byte A8. Price steps run on across the
// sides: the ask at 10020 is +30 from the bid at 9990.
TEST(MarketEvents, BookLevelsGolden) {
    // The first price whole, the next ones as steps: 10000, 9990, 10020.
    EXPECT_EQ(EncodeBook(1, 1, {Level(false, 10000, 5), Level(false, 9990, 7), Level(true, 10020, 2)}, false),
              (Bytes{0x07, 0x00, 0x01, 0x00, 0x01,  //
                     0x42, 0x02, 0x71, 0x02, 0x50,  // 'B' 10000 q5
                     0x42, 0xA8, 0x70,              // 'B' -10 q7
                     0x53, 0xE1, 0x01, 0x20,        // 'S' +30 q2
                     0xFF}));
    // A security quoted with yields: price step, yield, quantity.
    EXPECT_EQ(EncodeBook(3, 2, {Level(false, 1000, 16, 850), Level(true, 1010, 255, -300)}, true),
              (Bytes{0x07, 0x00, 0x03, 0x00, 0x02, 0x42, 0x81, 0x3E, 0x21, 0x35, 0x01, 0x01, 0x53, 0xA0, 0xC9, 0x12,
                     0xF1, 0x0F, 0xFF}));
    // A book without levels is still a full event: the security and board words, then the closing
    // FF.
    EXPECT_EQ(EncodeBook(1, 1, {}, false), (Bytes{0x07, 0x00, 0x01, 0x00, 0x01, 0xFF}));
}

// Each line opens with a mask byte saying what follows. Bit 1 clears, bit 0 marks an ask, and bits
// 2 to 5 announce price, quantity, source and yield, so an ask with price, quantity and source is
// 01 + 04 + 08 + 10 = 1D.
TEST(MarketEvents, BookLinesGolden) {
    BookLineEvent clear;
    clear.clear = true;
    BookLineEvent ask;
    ask.ask = true;
    ask.line = 0;
    ask.price = 98760;
    ask.quantity = 4;
    ask.source = "MM2";
    // Only the line and quantity are set, so the mask is 08. The missing bit 0 makes it a bid, and
    // the unset price and yield take no bytes at all.
    BookLineEvent quantityOnly;
    quantityOnly.line = 1;
    quantityOnly.quantity = 8;
    BookLineEvent yieldOnly;
    yieldOnly.line = 2;
    yieldOnly.yield = -1;
    EXPECT_EQ(EncodeAmBook(4, {clear, ask, quantityOnly, yieldOnly}),
              (Bytes{0x5C, 0x00, 0x04,                                            //
                     0x02,                                                        // clear: nothing follows
                     0x1D, 0x00, 0x82, 0x1C, 0x18, 0x40, 0x4D, 0x4D, 0x32, 0x00,  // ask, price, quantity, source
                     0x08, 0x01, 0x80,                                            // bid line 1, quantity 8
                     0x20, 0x02, 0x18,                                            // bid line 2, yield -1
                     0xFF}));
}

TEST(MarketEvents, ClearBookAndWrapperGolden) {
    EXPECT_EQ(EncodeClearBook(1, 2), (Bytes{0x65, 0x04, 0x00, 0x01, 0x00, 0x02}));
    // The wrapper puts 5F and a big-endian word with the inner event's length, here 6, before the
    // unchanged event. kAllBoards fills the board word with FFFF.
    EXPECT_EQ(Wrap(EncodeClearBook(1, kAllBoards)), (Bytes{0x5F, 0x00, 0x06, 0x65, 0x04, 0x00, 0x01, 0xFF, 0xFF}));
}

TEST(MarketEvents, AllTradeGolden) {
    TradeRecord plain;
    plain.security = 1;
    plain.board = 1;
    plain.number = 1002;
    plain.price = 15025;
    plain.quantity = 5;
    // The word after the event code counts the bytes behind it, 13 here, from the security to the
    // flags. A trade with no optional parts still sends its flag word as 00 00.
    EXPECT_EQ(EncodeAllTrade(plain),
              (Bytes{0x08, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x01, 0xA1, 0x3E, 0x00, 0x12, 0xAB, 0x03, 0x50, 0x00, 0x00}));

    TradeRecord full;
    full.security = 1;
    full.board = 3;
    full.number = 9001;
    full.time = 100;
    // 300 is 0x12C, so -300 packs to C9 12: low digit C, then the sign bit 8 plus 1 for one
    // further byte, then 12.
    full.price = -300;
    full.quantity = 1000;
    full.period = 'N';
    full.side = 'B';
    full.code = "PSEQ01";
    full.openInterest = 16;
    full.milliseconds = 250;
    // Flags 0x0159: period, side, code, open interest, milliseconds, in the layout's order.
    EXPECT_EQ(EncodeAllTrade(full),
              (Bytes{0x08, 0x00, 0x1C, 0x00, 0x01, 0x00, 0x03, 0x92, 0x32, 0x02, 0x41, 0x06, 0xC9, 0x12, 0x81, 0x3E,
                     0x01, 0x59, 0x4E, 0x42, 0x50, 0x53, 0x45, 0x51, 0x30, 0x31, 0x00, 0x01, 0x01, 0x00, 0xFA}));
    // AllTradeBody gives the same trade without the event code and the two length bytes, hence the
    // offset of 3.
    const Bytes event = EncodeAllTrade(full);
    EXPECT_EQ(AllTradeBody(full), Bytes(event.begin() + 3, event.end()));
}

// The arguments run open, high, low, close, while the encoder sends open, close, high, low. Mind
// the difference when working out expected bytes by hand.
CandleRecord Candle(int32_t time, int32_t open, int32_t high, int32_t low, int32_t close, int32_t trades,
                    int32_t volume) {
    CandleRecord c;
    c.time = time;
    c.open = open;
    c.high = high;
    c.low = low;
    c.close = close;
    c.trades = trades;
    c.volume = volume;
    return c;
}

TEST(MarketEvents, HistoryGolden) {
    HistoryEvent h;
    h.security = 1;
    h.board = 1;
    h.kind = 1;
    h.period = 60;
    // Newest first: time indexes 7, 6, 5 go as 7, -1, -1; close, high and low as steps from the open.
    h.candles = {Candle(420, 100, 110, 95, 105, 3, 50), Candle(360, 104, 104, 104, 104, 1, 20),
                 Candle(300, 100, 100, 98, 98, 2, 6)};
    // A candle goes as index step, open, close, high, low, trades, volume. The first has index 420
    // / 60 = 7 and open 100 as 41 06, then +5, +10 and -5 as 50 A0 58. The closing 00 is the
    // state, left at its default.
    EXPECT_EQ(EncodeHistory(h), (Bytes{0x09, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00,              //
                                       0x70, 0x41, 0x06, 0x50, 0xA0, 0x58, 0x30, 0x21, 0x03,  // 420
                                       0x18, 0x81, 0x06, 0x00, 0x00, 0x00, 0x10, 0x41, 0x01,  // 360
                                       0x18, 0x41, 0x06, 0x28, 0x00, 0x28, 0x20, 0x60,        // 300
                                       0x00}));

    // A shift of 30 puts time 270 at index 5; each candle carries its open interest.
    HistoryEvent oi;
    oi.security = 4;
    oi.board = 4;
    oi.kind = 1;
    oi.period = 60;
    oi.shift = 30;
    // This sets the header byte after the kind to 1 and adds one number at the end of each candle:
    // 1520 is 0x5F0, sent as 01 5F.
    oi.withOpenInterest = true;
    oi.candles = {Candle(270, 2, 2, 2, 2, 0, 0)};
    oi.candles[0].openInterest = 1520;
    oi.state = 1;
    EXPECT_EQ(EncodeHistory(oi), (Bytes{0x09, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x50, 0x20, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x01, 0x5F, 0x10}));

    HistoryEvent none;
    none.state = 2;
    EXPECT_EQ(EncodeHistory(none), (Bytes{0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20}));
}

// The state that ends the list sits where the next index step would be, so steps of 0, 1 and 2
// would be read as an end and the encoder throws instead. The three cases give 120 / 60 = 2, 10 -
// 10 = 0 and 11 - 10 = 1.
TEST(MarketEvents, HistoryRefusesStepsThatWouldEndIt) {
    HistoryEvent h;
    h.period = 60;
    h.candles = {Candle(120, 1, 1, 1, 1, 0, 0)};  // index 2 reads as the end code
    EXPECT_THROW(EncodeHistory(h), std::invalid_argument);
    h.candles = {Candle(600, 1, 1, 1, 1, 0, 0), Candle(600, 1, 1, 1, 1, 0, 0)};  // step 0
    EXPECT_THROW(EncodeHistory(h), std::invalid_argument);
    h.candles = {Candle(600, 1, 1, 1, 1, 0, 0), Candle(660, 1, 1, 1, 1, 0, 0)};  // oldest first
    EXPECT_THROW(EncodeHistory(h), std::invalid_argument);
}

// The byte after the board counts the mask bytes, and the mask goes most significant byte first,
// only as long as its highest bit needs: bit 40 takes five bytes, 01 00 00 00 10.
TEST(MarketEvents, StatLineGolden) {
    // Mask bits 4 and 40; the values in ascending bit order whatever the order given.
    EXPECT_EQ(EncodeStatLine(1, 1, {{40, -3}, {4, 15025}}),
              (Bytes{0x06, 0x00, 0x01, 0x00, 0x01, 0x05, 0x01, 0x00, 0x00, 0x00, 0x10, 0x12, 0xAB, 0x03, 0x38}));
    EXPECT_EQ(EncodeStatLine(2, 1, {}), (Bytes{0x06, 0x00, 0x02, 0x00, 0x01, 0x00}));
    // The mask has room for 64 bits, so 63 is the highest id it can mark.
    EXPECT_THROW(EncodeStatLine(1, 1, {{64, 1}}), std::invalid_argument);
}

// The name is added to the failure message to tell which row of the loop went wrong.
struct AttributeCase {
    const char* name;
    AttributeRecord attribute;
    Bytes bytes;
};

// Which of the two numbers and the text is sent depends on the event, so a caller sets only those
// its event uses.
AttributeRecord Attribute(uint8_t event, int64_t value, int64_t second = 0, const char* text = "") {
    AttributeRecord a;
    a.security = 1;
    a.event = event;
    a.value = value;
    a.second = second;
    a.text = text;
    return a;
}

// The event number decides the form of the value. Events 10 and 78 pack theirs, 11 to 14 and 56
// send one plain byte, and 67 sends text with a closing zero. So 0xC0 goes as C0, where packing
// would give 01 0C.
TEST(MarketEvents, AttributesGolden) {
    const AttributeCase cases[] = {
        {"rate", Attribute(10, 15025), {0x0A, 0x00, 0x01, 0x12, 0xAB, 0x03}},
        {"first base percentage", Attribute(11, 50), {0x0B, 0x00, 0x01, 0x32}},
        {"second base percentage", Attribute(12, 25), {0x0C, 0x00, 0x01, 0x19}},
        {"trading", Attribute(13, 3), {0x0D, 0x00, 0x01, 0x03}},
        {"market orders", Attribute(14, 1), {0x0E, 0x00, 0x01, 0x01}},
        {"resident", Attribute(56, 0xC0), {0x38, 0x00, 0x01, 0xC0}},
        {"settlement code of 13",
         Attribute(67, 0, 0, "T0ALFA0SETTLE"),
         {0x43, 0x00, 0x01, 0x54, 0x30, 0x41, 0x4C, 0x46, 0x41, 0x30, 0x53, 0x45, 0x54, 0x54, 0x4C, 0x45, 0x00}},
        {"settlement code cut to 13",
         Attribute(67, 0, 0, "ABCDEFGHIJKLMNOP"),
         {0x43, 0x00, 0x01, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x00}},
        {"deposits", Attribute(78, -1, 2500), {0x4E, 0x00, 0x01, 0x18, 0x41, 0x9C}},
    };
    for (const AttributeCase& c : cases) EXPECT_EQ(EncodeAttribute(c.attribute), c.bytes) << c.name;
    EXPECT_THROW(EncodeAttribute(Attribute(15, 0)), std::invalid_argument);
}

TEST(MarketEvents, SecParamGolden) {
    SecParamRecord head;
    head.security = 4;
    head.deposit1 = 12000;
    head.deposit2 = 12500;
    // The pair is a board and the cost there, under a single mask bit, so both go out or neither
    // does.
    head.pointCost = std::make_pair(uint16_t{4}, 2.0);
    head.minPrice = 96000;
    head.maxPrice = 101500;
    // Mask bits rise in the order the fields are sent: the deposits are bits 0 and 1, the point
    // cost 3, the two prices 4 and 5. That makes 1 + 2 + 8 + 16 + 32 = 0x3B.
    EXPECT_EQ(SecParamMask(head), 0x3Bu);
    EXPECT_EQ(EncodeSecParam(head),
              (Bytes{0x5E, 0x00, 0x1A, 0x00, 0x04, 0xB1, 0x03,                    // security, mask 0x3B
                     0x02, 0xEE, 0x02, 0x42, 0x0D, 0x03,                          // deposits 1 and 2
                     0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,  // board 4, point cost 2.0
                     0x02, 0x70, 0x17, 0xC2, 0xC7, 0x18}));                       // 96000, 101500

    SecParamRecord tail;
    tail.security = 1;
    tail.previousClose = 14900;
    tail.baseCoefficient = 500;
    tail.rate1 = 1.5;
    tail.rate2 = 0.25;
    tail.percentages = std::make_pair(uint8_t{50}, uint8_t{25});
    tail.shortSale = 1;
    // A zero that is set still counts: it puts bit 12 in the mask and sends a 00 byte, unlike a
    // field left unset.
    tail.margin = 0;
    // Widths differ by field: the previous close is packed, the base coefficient is a plain word,
    // each rate takes eight bytes, and the last four values take one byte each.
    EXPECT_EQ(EncodeSecParam(tail), (Bytes{0x5E, 0x00, 0x1E, 0x00, 0x01, 0x02, 0xFC, 0x01,  // security, mask 0x1FC0
                                           0x42, 0xA3, 0x03, 0x01, 0xF4,  // previous close, base coefficient
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // 1.5
                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,  // 0.25
                                           0x32, 0x19, 0x01, 0x00}));
}

TEST(MarketEvents, TicksGolden) {
    TickEvent first;
    first.secid = 1;
    first.board = 1;
    first.tradeNo = 11;
    first.time = 1001;
    first.price = 101;
    first.quantity = 2;
    // The copy keeps the security and board, which every tick repeats on the wire, and the default
    // period, sent as 4E in both.
    TickEvent second = first;
    second.tradeNo = 12;
    second.time = 1003;
    second.price = 100;
    second.quantity = 1;
    second.side = 'S';
    second.openInterest = 16;
    // Ticks have no flags: open interest and milliseconds are packed numbers that go out as 00
    // when unset. Here 250 is A1 0F, while a trade record sends it as the word 00 FA.
    second.milliseconds = 250;
    // Trade number and time as changes from the tick before; 65535 ends the list.
    EXPECT_EQ(EncodeTicks({first, second}),
              (Bytes{0x5A, 0x00, 0x01, 0x00, 0x01, 0xB0, 0x91, 0x3E, 0x51, 0x06, 0x20, 0x4E, 0x42, 0x00, 0x00,  //
                     0x00, 0x01, 0x00, 0x01, 0x10, 0x20, 0x41, 0x06, 0x10, 0x4E, 0x53, 0x01, 0x01, 0xA1, 0x0F,  //
                     0xFF, 0xFF}));
}

}  // namespace
