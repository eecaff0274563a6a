// Bodies of the transaction request against bytes written out by hand. A
// packed number is one byte (low nibble of the magnitude << 4, 8 for a minus,
// the count of further bytes) and the rest of the magnitude, low byte first:
// 5 = 50, 16 = 01 01, 42 = A1 02, 100 = 41 06, 12345 = 92 03 03, -1 = 18.
#include "tradeclient/transactions/TransactionBodies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/TradeCodes.h"
#include "transport/SocketStream.h"

namespace qxa {
namespace {

using Bytes = std::vector<uint8_t>;

// Zeroes the whole field first, so "FIRM" in a 12-byte field is four letters and eight zeros. A
// text of N characters fills the field with no terminator, and a longer one is cut without notice,
// so the tests of over-long texts need a field wide enough to hold them.
template <std::size_t N>
void Set(std::array<char, N>& field, std::string_view text) {
    field.fill(0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), N));
}

// Takes the bytes from the start of the body up to the cursor, which leaves out whatever the
// stream keeps in front of kBodyStart.
Bytes Written(const CSocketStream& s) {
    return Bytes(s.Body(), s.Body() + (s.GetCursor() - CSocketStream::kBodyStart));
}

// Security 1, board 2, client 3: 00 01 | 00 02 | 30.
COrderBody Placed(char side) {
    // Fields not set here keep their defaults. The cases rely on that: a number left alone shows
    // up as a single 00 in the expected bytes.
    COrderBody o;
    o.secId = 1;
    o.boardId = 2;
    o.client = 3;
    o.buySell = side;
    return o;
}

// The three facts that change the shape of a body are parameters here: the market, mode m and the
// server's version. Version 64 is the default, so a case for an older layout has to lower it.
TransactionFacts Market(uint8_t marketId, bool modeM = false, uint32_t version = 64) {
    TransactionFacts f;
    f.serverVersion = version;
    f.serverModeM = modeM;
    f.security = TransactionSecurity{"SEC1", "MKT", marketId, 2};
    return f;
}

struct BodyCase {
    const char* name;
    // Gets the facts as well as the transaction, because the same transaction is written
    // differently for another version, market or mode.
    std::function<void(CTransaction&, TransactionFacts&)> build;
    Bytes expected;
};

// "FIRM" as a fixed 12-byte field.
#define FIRM12 0x46, 0x49, 0x52, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0

// In each case the first byte is the kind. Security and board follow as two bytes, high byte
// first, where the kind has them; other numbers are packed, while characters and small codes such
// as the venue are raw bytes. Many cases also set a field that must not appear, so a value missing
// from the expected bytes is part of the test.
const BodyCase kBodies[] = {
    {"new order, plain",
     [](CTransaction& t, TransactionFacts&) {
         // 0x0102 has two different bytes, which shows the order they go out in: 01 02. The broker
         // reference is written as its characters and a closing zero, not at the full width of its
         // field.
         t.kind = TRN_NEWORDER;
         t.order.packetId = 7;
         t.order.secId = 0x0102;
         t.order.boardId = 3;
         t.order.client = 5;
         t.order.buySell = 'B';
         t.order.price = 12345;
         t.order.quantity = 5;
         Set(t.order.brokerRef, "R1");
     },
     {0x01, 0x70, 0x01, 0x02, 0x00, 0x03, 0x50, 'B', 0x00, 0x92, 0x03, 0x03, 0x50, 'R', '1', 0x00,
      0x00,                                  // no condition
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // expiry, hidden, venue, aux char, aux number, value
    {"new order, condition and cover, version 63",
     [](CTransaction& t, TransactionFacts& f) {
         // The cover amount sits between the broker reference and the condition, and only because
         // it is not 0: 70 is 0x46, so 61 04. The byte for withinPos is raw, 01, whereas a packed
         // 1 such as auxNumber is 10. Version 63 already carries the one-cancels-all id.
         f.serverVersion = 63;
         f.coverAmount = 70;
         t.kind = TRN_NEWORDER;
         t.order = Placed('S');
         t.order.flags = PROP_MARKET_PRICE;
         t.order.quantity = 10;
         t.order.condition = COND_BID;
         t.order.conditionValue = 100;
         t.order.validBefore = -1;
         t.order.withinPos = 1;
         t.order.ocoId = 16;
         t.order.expDate = 16;
         t.order.hidden = 5;
         t.order.venue = 240;
         t.order.auxChar = 'X';
         t.order.auxNumber = 1;
         t.order.value = -1;
     },
     {0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x30, 'S',  0x04, 0x00, 0xA0, 0x00, 0x61, 0x04,  // cover 70
      0x01, 0x41, 0x06, 0x00, 0x18, 0x01, 0x01, 0x01,  // condition, value, after, before, within, one-cancels-all
      0x01, 0x01, 0x50, 0xF0, 'X',  0x10, 0x18}},
    {"new order, condition, version 62 leaves out the one-cancels-all id",
     [](CTransaction& t, TransactionFacts& f) {
         // ocoId is set but must not show. After condition 05 come four zeros for value, after,
         // before and within, then the six closing fields; with the id there would be 01 01
         // between the two groups.
         f.serverVersion = 62;
         t.kind = TRN_NEWORDER;
         t.order = Placed('B');
         t.order.condition = COND_TIME;
         t.order.ocoId = 16;
     },
     {0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x30, 'B',  0x00, 0x00, 0x00, 0x00,
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"new order, the largest quantity goes out as its 32-bit pattern",
     [](CTransaction& t, TransactionFacts&) {
         // 2^32 - 1 has all 32 bits set, which read as a signed number is -1, hence the single
         // byte 18. The reader has to take the value back as unsigned.
         t.kind = TRN_NEWORDER;
         t.order = Placed('B');
         t.order.quantity = 4294967295;
     },
     {0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x30, 'B', 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"cancel order, version 63",
     [](CTransaction& t, TransactionFacts& f) {
         // flags is 1, yet nothing follows the id: the kill byte does not exist before version 64.
         f.serverVersion = 63;
         f.conditionalCancel = true;
         t.kind = TRN_CANCELORDER;
         t.targetTransactionId = 42;
         t.flags = 1;
     },
     {0x02, 0x01, 0xA1, 0x02}},
    {"cancel order, version 64 kills",
     [](CTransaction& t, TransactionFacts&) {
         // The same flags value now appears as the closing byte, while the byte after the kind is
         // 00, as conditionalCancel is left alone.
         t.kind = TRN_CANCELORDER;
         t.targetTransactionId = 42;
         t.flags = 1;
     },
     {0x02, 0x00, 0xA1, 0x02, 0x01}},
    {"group cancel with security, client and market",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_ZAP;
         // The flags go out as two bytes, 01 E0, and their bits decide what follows: here the
         // security as 00 10, the client packed as 01 01 and the market as one raw byte.
         t.groupFlags = 0x1E0;
         t.groupSecId = 0x10;
         t.groupClient = 16;
         t.groupMarket = 2;
     },
     {0x03, 0x01, 0xE0, 0x00, 0x10, 0x01, 0x01, 0x02}},
    {"group cancel of everything",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_ZAP;
         // 0x01F shares no bit with the 0x1E0 of the case above, so no optional field follows and
         // the security set below is left out.
         t.groupFlags = 0x01F;
         t.groupSecId = 0x10;
     },
     {0x03, 0x00, 0x1F}},
    {"negotiated order",
     [](CTransaction& t, TransactionFacts&) {
         // The firm code takes its full 12 bytes with no terminator after it, but the match
         // reference and settlement code are written up to a closing zero. The amount at the end,
         // 41 06, comes from orderValue and not from value.
         t.kind = TRN_NEWRPSORDER;
         t.order = Placed('S');
         Set(t.order.cpFirmId, "FIRM");
         t.order.quantity = 10;
         Set(t.order.matchRef, "MR");
         Set(t.order.settleCode, "T0");
         t.order.orderValue = 100;
     },
     {0x04, 0x00, 0x01, 0x00, 0x02, 0x30, 'S',  FIRM12, 0x00, 0xA0,
      0x00, 'M',  'R',  0x00, 'T',  '0',  0x00, 0x00,   0x41, 0x06}},
    {"negotiated repo, server mode m",
     [](CTransaction& t, TransactionFacts& f) {
         // Mode m adds one raw byte at the very end for unconditional. The refund rate, 10, goes
         // before the repo rate, 50.
         f.serverModeM = true;
         t.kind = TRN_NEWRPSREPO;
         t.order = Placed('B');
         Set(t.order.cpFirmId, "FIRM");
         t.order.price = 5;
         t.order.quantity = 10;
         t.order.refundRate = 1;
         t.order.repoRate = 5;
         t.order.unconditional = 1;
     },
     {0x05, 0x00, 0x01, 0x00, 0x02, 0x30, 'B', FIRM12, 0x50, 0xA0, 0x00, 0x00, 0x00, 0x10, 0x50, 0x00, 0x01}},
    {"negotiated repo, no unconditional byte outside mode m",
     [](CTransaction& t, TransactionFacts&) {
         // unconditional is set but mode m is off, so the body stops one byte earlier. After the
         // side come 12 zeros for the empty firm and eight for the fields behind it.
         t.kind = TRN_NEWRPSREPO;
         t.order = Placed('B');
         t.order.unconditional = 1;
     },
     {0x05, 0x00, 0x01, 0x00, 0x02, 0x30, 'B',  0,    0,    0,    0,    0,    0,   0,
      0,    0,    0,    0,    0,    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"cancel negotiated order",
     [](CTransaction& t, TransactionFacts&) {
         // Unlike a plain cancel, this one has neither the byte after the kind nor a kill byte,
         // even at version 64.
         t.kind = TRN_CANCELRPSORDER;
         t.targetTransactionId = 42;
     },
     {0x06, 0xA1, 0x02}},
    {"report: always four trades",
     [](CTransaction& t, TransactionFacts&) {
         // Each trade is a packed number followed by its kind as a raw character. Unused slots are
         // still written, as 00 00, so the body has no count and the server can rely on four
         // pairs.
         t.kind = TRN_NEWREPORT4;
         t.order.tradeNo = {5, 7, 0, 0};
         t.order.tradeKind = {'A', 'B', 0, 0};
     },
     {0x07, 0x50, 'A', 0x70, 'B', 0x00, 0x00, 0x00, 0x00}},
    {"cancel report",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CANCELREPORT4;
         t.targetTransactionId = 3;
     },
     {0x08, 0x30}},
    {"auction order",
     [](CTransaction& t, TransactionFacts&) {
         // The value is written as given, 12 = C0, although its allowed range is that of its
         // hundredths, as the refusal rows below show. The side set by Placed is not part of this
         // body.
         t.kind = TRN_AUCTION_MKT_ORDER;
         t.order = Placed('B');
         t.order.value = 12;
     },
     {0x0A, 0x00, 0x01, 0x00, 0x02, 0x30, 0x00, 0xC0}},
    {"new expiration",
     [](CTransaction& t, TransactionFacts&) {
         // The packet id is set on purpose: this kind does not send it, and the body ends with the
         // quantity A0.
         t.kind = TRN_NEW_EXPIRATION;
         t.order = Placed('B');
         t.order.quantity = 10;
         t.order.packetId = 7;
     },
     {0x0C, 0x00, 0x01, 0x00, 0x02, 0x30, 0xA0}},
    {"update expiration",
     [](CTransaction& t, TransactionFacts&) {
         // Same input as the new expiration, but here the packet id closes the body as 70.
         t.kind = TRN_UPDATE_EXPIRATION;
         t.order = Placed('B');
         t.order.quantity = 10;
         t.order.packetId = 7;
     },
     {0x0D, 0x00, 0x01, 0x00, 0x02, 0x30, 0xA0, 0x70}},
    {"repo, market 1 and mode m",
     [](CTransaction& t, TransactionFacts& f) {
         // Replaces the facts as a whole, so the version returns to its default of 64. Market 1
         // brings in the refund rate, 40, and mode m the raw 01 behind it; the next case has
         // neither.
         f = Market(1, true);
         t.kind = TRN_NEWEXTREPO;
         t.order = Placed('B');
         Set(t.order.cpFirmId, "FIRM");
         t.order.quantity = 10;
         t.order.repoRate = 5;
         t.order.value = 100;
         t.order.repoTerm = 7;
         t.order.startDiscount = 1;
         t.order.lowerDiscount = 2;
         t.order.upperDiscount = 3;
         t.order.blockSecurities = 'Y';
         t.order.refundRate = 4;
         t.order.unconditional = 1;
     },
     {0x0E, 0x00, 0x01, 0x00, 0x02, 0x30, 'B',  FIRM12, 0xA0, 0x00, 0x00,
      0x50, 0x41, 0x06, 0x70, 0x10, 0x20, 0x30, 'Y',    0x00, 0x40, 0x01}},
    {"repo, market 2: no refund rate",
     [](CTransaction& t, TransactionFacts& f) {
         // The refund rate of 4 would show as 40 at the end. For market 2 it is dropped, and with
         // mode m off there is no unconditional byte either.
         f = Market(2);
         t.kind = TRN_NEWEXTREPO;
         t.order = Placed('B');
         t.order.refundRate = 4;
     },
     {0x0E, 0x00, 0x01, 0x00, 0x02, 0x30, 'B',  0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"repo with a counterparty client, market 1",
     [](CTransaction& t, TransactionFacts& f) {
         // The counterparty client, 9 = 90, goes between the block flag 'N' and the refund rate.
         // unconditional is set and mode m is on, yet this kind sends no byte for it, so the body
         // ends with 40.
         f = Market(1, true);
         t.kind = TRN_NEWEXTCREPO;
         t.order = Placed('S');
         t.order.blockSecurities = 'N';
         t.order.cpClient = 9;
         t.order.refundRate = 4;
         t.order.unconditional = 1;
     },
     {0x0F, 0x00, 0x01, 0x00, 0x02, 0x30, 'S',  0,    0,    0,    0,    0,    0,   0,    0,   0,
      0,    0,    0,    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'N', 0x90, 0x40}},
    {"complex report",
     [](CTransaction& t, TransactionFacts&) {
         // Laid out like the report, with all four slots used, which shows that each kind letter
         // stays next to its own number.
         t.kind = TRN_COMPLEX_REPORT;
         t.order.tradeNo = {1, 2, 3, 4};
         t.order.tradeKind = {'A', 'B', 'C', 'D'};
     },
     {0x10, 0x10, 'A', 0x20, 'B', 0x30, 'C', 0x40, 'D'}},
    {"cancel trades",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CANCEL_TRADES;
         // 16 no longer fits a nibble and packs into two bytes, 01 01; the empty slots keep their
         // two bytes each.
         t.order.tradeNo = {16, 0, 0, 0};
         t.order.tradeKind = {'A', 0, 0, 0};
     },
     {0x11, 0x01, 0x01, 'A', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"simple clearing: exactly one trade",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_SIMPLECLEARING;
         // Four trades are set so that the test can show three of them being ignored: only 5 and
         // 'A' go out.
         t.order.tradeNo = {5, 7, 9, 11};
         t.order.tradeKind = {'A', 'B', 'C', 'D'};
     },
     {0x12, 0x50, 'A'}},
    {"move, flag 0 ends after the price",
     [](CTransaction& t, TransactionFacts&) {
         // moveFlag stays 0, so the order keeps its quantity and the 10 set below is not sent.
         t.kind = TRN_MOVE_ORDER;
         t.order.orderNo = 16;
         t.order.price = 5;
         t.order.quantity = 10;
     },
     {0x13, 0x00, 0x01, 0x01, 0x50}},
    {"move, flag 3 carries the quantity",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_MOVE_ORDER;
         // With this flag the body gains the quantity, A0, after the price. The flag itself is the
         // raw byte after the kind.
         t.order.moveFlag = 3;
         t.order.orderNo = 16;
         t.order.price = 5;
         t.order.quantity = 10;
     },
     {0x13, 0x03, 0x01, 0x01, 0x50, 0xA0}},
    {"stop with a stop-loss part",
     [](CTransaction& t, TransactionFacts&) {
         // The mask 00 09 is the presence bit plus 8 for the credit; slQuantityInLots keeps the 4
         // out. A negative linkedOrderNo is not sent as such: -5 goes out as 00, where validBefore
         // -1 just before it is packed as 18.
         t.kind = TRN_STOP;
         CStopBody& s = t.stop;
         s.stopPacketId = 7;
         s.stopKey = 1;
         s.secId = 1;
         s.boardId = 2;
         s.client = 3;
         s.buySell = 'S';
         s.validBefore = -1;
         s.linkedOrderNo = -5;
         s.slPresent = 1;
         s.slActivationPrice = 100;
         s.slOrderPrice = 5;
         s.slQuantity = 10;
         s.slGuardTime = 1;
         s.slUseCredit = 1;
         s.slQuantityInLots = 1;
         s.slBrokerRef = "SL";
     },
     {0x14, 0x70, 0x10, 0x00, 0x01, 0x00, 0x02, 0x30, 'S', 0x00, 0x09, 0x18,
      0x00, 0x00, 0x00, 0x41, 0x06, 0x50, 0xA0, 0x10, 'S', 'L',  0x00}},
    {"stop with a take-profit part in percent",
     [](CTransaction& t, TransactionFacts&) {
         // Client is left unset and shows as 18, the packed -1. The mask 03 50 is that of a
         // take-profit part with none of its flags set, so correction, spread and quantity all go
         // out in their default units. The part has a spread where the stop-loss has an order
         // price.
         t.kind = TRN_STOP;
         CStopBody& s = t.stop;
         s.secId = 1;
         s.buySell = 'B';
         s.linkedOrderNo = 16;
         s.expDate = 16;
         s.venue = 2;
         s.tpPresent = 1;
         s.tpActivationPrice = 100;
         s.tpCorrection = 5;
         s.tpGuardSpread = 6;
         s.tpQuantity = 10;
         s.tpGuardTime = 1;
     },
     {0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x18, 'B',  0x03, 0x50, 0x00,
      0x01, 0x01, 0x01, 0x01, 0x02, 0x41, 0x06, 0x50, 0x60, 0xA0, 0x10, 0x00}},
    {"stop with neither part, option flag",
     [](CTransaction& t, TransactionFacts&) {
         // With both parts absent the body ends after the venue. The mask still goes out, and
         // holds just the option flag, 04 00.
         t.kind = TRN_STOP;
         t.stop.secId = 1;
         t.stop.optionFlag = 1;
         t.stop.linkedOrderNo = 0;
     },
     {0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x18, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"over-the-counter order",
     [](CTransaction& t, TransactionFacts&) {
         // The counterparty is the same cpFirmId field that the negotiated kinds write in 12
         // bytes, but here it is a text with a closing zero. That is why this kind has a shorter
         // limit for it in the refusal rows.
         t.kind = TRN_NEWOTCORDER;
         t.order = Placed('B');
         Set(t.order.cpFirmId, "CP");
         t.order.price = 5;
         t.order.quantity = 10;
     },
     {0x15, 0x00, 0x01, 0x00, 0x02, 0x30, 'B', 'C', 'P', 0x00, 0x50, 0xA0, 0x00}},
    {"cancel over-the-counter order",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CANCELOTCORDER;
         t.targetTransactionId = 42;
     },
     {0x16, 0xA1, 0x02}},
    {"cancel stop",
     [](CTransaction& t, TransactionFacts&) {
         t.kind = TRN_CANCELSTOP;
         t.targetTransactionId = 42;
     },
     {0x17, 0xA1, 0x02}},
    {"central counterparty repo order",
     [](CTransaction& t, TransactionFacts&) {
         // Price, quantity and value follow each other, and the body ends with the broker
         // reference: no condition or expiry fields as in a new order. The packet id comes first,
         // right after the kind.
         t.kind = TRN_CCP_REPO_ORDER;
         t.order = Placed('B');
         t.order.packetId = 7;
         t.order.flags = PROP_GOOD_TILL_CANCEL;
         t.order.price = 5;
         t.order.quantity = 10;
         t.order.value = 100;
         Set(t.order.brokerRef, "R");
     },
     {0x1A, 0x70, 0x00, 0x01, 0x00, 0x02, 0x30, 'B', 0x40, 0x50, 0xA0, 0x41, 0x06, 'R', 0x00}},
    {"central counterparty repo",
     [](CTransaction& t, TransactionFacts&) {
         // Starts like the repo body but stops early: the start discount, 10, is sent, and
         // lowerDiscount is set only to show that its 20 does not appear.
         t.kind = TRN_CCP_REPOM;
         t.order = Placed('B');
         Set(t.order.cpFirmId, "FIRM");
         t.order.quantity = 10;
         t.order.repoRate = 5;
         t.order.value = 100;
         t.order.repoTerm = 7;
         t.order.startDiscount = 1;
         t.order.lowerDiscount = 2;
     },
     {0x1B, 0x00, 0x01, 0x00, 0x02, 0x30, 'B', FIRM12, 0xA0, 0x00, 0x00, 0x50, 0x41, 0x06, 0x70, 0x10, 0x00}},
    {"small exchange deal",
     [](CTransaction& t, TransactionFacts&) {
         // Identified by client and currency alone. Security 1 and board 2 from Placed are not
         // sent, and the currency is three raw letters with no terminator.
         t.kind = TRN_SMALL_ETS;
         t.order = Placed('B');
         Set(t.order.currency, "USD");
         t.order.quantity = 10;
     },
     {0x1C, 0x30, 'U', 'S', 'D', 'B', 0xA0}},
    {"multileg order, version 63: a plain sequence",
     [](CTransaction& t, TransactionFacts& f) {
         // A leg is the security in two bytes, the side, the packed ratio and the packed price: 00
         // 05 'B' 10 50. The unset slot 2 ends the list, so the leg in slot 3 is never reached,
         // and FF FF marks the end.
         f.serverVersion = 63;
         t.kind = TRN_MULTILEG;
         t.legs.secId = 1;
         t.legs.client = 3;
         t.legs.buySell = 'B';
         t.legs.multilegByte = 2;
         t.legs.multilegNumber = 16;
         t.legs.legs[0] = {5, 'B', 1, 5};
         t.legs.legs[1] = {6, 'S', 2, 6};
         t.legs.legs[3] = {7, 'B', 3, 7};  // after the end of the legs
     },
     {0x1E, 0x00, 0x01, 0x30, 'B',  0x02, 0x01, 0x01, 0x00, 0x00, 0x05,
      'B',  0x10, 0x50, 0x00, 0x06, 'S',  0x20, 0x60, 0xFF, 0xFF}},
    {"multileg order, version 62: a block with a length word",
     [](CTransaction& t, TransactionFacts& f) {
         // The length word counts everything after itself, including the end mark: 8 + 3 * 5 + 2 =
         // 25 = 00 19. It has to be right because the layout from version 63 on drops the word and
         // relies on the end mark.
         f.serverVersion = 62;
         t.kind = TRN_MULTILEG;
         t.legs.secId = 1;
         t.legs.client = 3;
         t.legs.buySell = 'B';
         t.legs.multilegByte = 2;
         t.legs.multilegNumber = 16;
         t.legs.legs[0] = {5, 'B', 1, 5};
         t.legs.legs[1] = {6, 'S', 2, 6};
         t.legs.legs[2] = {7, 'B', 3, 7};
     },
     {0x1E, 0x00, 0x19,                                                                         // 25 bytes follow
      0x00, 0x01, 0x30, 'B',  0x02, 0x01, 0x01, 0x00,                                           // head: 8
      0x00, 0x05, 'B',  0x10, 0x50, 0x00, 0x06, 'S',  0x20, 0x60, 0x00, 0x07, 'B', 0x30, 0x70,  // legs: 15
      0xFF, 0xFF}},
    {"cancel multileg order, version 63",
     [](CTransaction& t, TransactionFacts& f) {
         // As with the plain cancel, the kill byte is missing below version 64.
         f.serverVersion = 63;
         t.kind = TRN_CANCEL_MULTILEG;
         t.targetTransactionId = 42;
     },
     {0x1F, 0xA1, 0x02}},
    {"cancel multileg order, version 64",
     [](CTransaction& t, TransactionFacts&) {
         // The kill byte is written even when it is 0, so the body grows by one byte whatever the
         // flags are.
         t.kind = TRN_CANCEL_MULTILEG;
         t.targetTransactionId = 42;
     },
     {0x1F, 0xA1, 0x02, 0x00}},
};

TEST(TransactionBodies, EveryKindAgainstHandWrittenBytes) {
    for (const BodyCase& c : kBodies) {
        CTransaction t;
        // Market 1 at version 64 is the starting point, and build changes only what its case is
        // about.
        TransactionFacts f = Market(1);
        c.build(t, f);
        CSocketStream stream;
        // A new stream for each case puts the cursor at kBodyStart, so no bytes of the previous
        // case can be taken for this one's.
        stream.Reset(true);
        const BodyOutcome outcome = WriteTransactionBody(stream, t, f);
        EXPECT_TRUE(outcome.Ok()) << c.name << ": " << outcome.text;
        EXPECT_EQ(Written(stream), c.expected) << c.name;
    }
}

TEST(TransactionBodies, StopMaskBits) {
    struct Row {
        std::function<void(CStopBody&)> set;
        uint16_t mask;
    };
    // The stop-loss bits are 1 present, 2 by market, 4 quantity not in lots and 8 credit. The
    // in-lots flag thus works in reverse: present alone is 1 + 4 = 0x005, and setting it clears
    // the 4. The take-profit rows add 0x10 present, 0x20 by market, 0x80 credit and 0x200 spread
    // in percent; its lots and correction flags, when set, clear 0x40 and 0x100. By market: 0x10 +
    // 0x20 + 0x40 + 0x100 = 0x170.
    const Row rows[] = {
        {[](CStopBody&) {}, 0x000},
        {[](CStopBody& s) { s.optionFlag = 1; }, 0x400},
        // Flags of an absent part count for nothing.
        {[](CStopBody& s) { s.slByMarket = s.slUseCredit = s.tpByMarket = s.tpUseCredit = 1; }, 0x000},
        {[](CStopBody& s) { s.slPresent = s.slQuantityInLots = 1; }, 0x001},
        {[](CStopBody& s) { s.slPresent = 1; }, 0x005},
        {[](CStopBody& s) { s.slPresent = s.slByMarket = s.slUseCredit = s.slQuantityInLots = 1; }, 0x00B},
        {[](CStopBody& s) { s.tpPresent = s.tpQuantityInLots = s.tpCorrectionFlag = s.tpGuardSpreadFlag = 1; }, 0x010},
        {[](CStopBody& s) { s.tpPresent = 1; }, 0x350},
        // A spread by market is no percentage.
        {[](CStopBody& s) { s.tpPresent = s.tpByMarket = 1; }, 0x170},
        {[](CStopBody& s) { s.tpPresent = s.tpUseCredit = s.tpQuantityInLots = s.tpCorrectionFlag = 1; }, 0x290},
    };
    for (const Row& row : rows) {
        CStopBody s;
        row.set(s);
        EXPECT_EQ(StopMask(s), row.mask) << std::hex << row.mask;
    }
}

// A body that does not fit stops at the first field that fails, with the text
// of the part it failed in.
TEST(TransactionBodies, FullBufferGivesTheKindsFailureText) {
    struct Row {
        const char* name;
        std::function<void(CTransaction&, TransactionFacts&)> build;
        // Body bytes that may still be written, the kind byte included.
        uint32_t room;
        const char* failure;
    };
    // Version 62 selects the block layout. The kind takes 1 byte, the length word 2, the leg 5 and
    // the end mark 2, so room 0 fails on the kind, 4 leaves one byte for the head, 14 runs out in
    // the leg and 16 in the end mark.
    auto multileg = [](CTransaction& t, TransactionFacts& f) {
        f.serverVersion = 62;
        t.kind = TRN_MULTILEG;
        t.legs.legs[0] = {5, 'B', 1, 5};
    };
    const Row rows[] = {
        {"new order", [](CTransaction& t, TransactionFacts&) { t.kind = TRN_NEWORDER; }, 3,
         "RQ_TRANSACT TRN_NEWORDER send failed"},
        {"cancel, no room for the kill byte",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_CANCELORDER;
             // 42 packs into two bytes, so 02 00 A1 02 fills the room of 4 exactly and the kill
             // byte is the first that cannot be written.
             t.targetTransactionId = 42;
         },
         4, "RQ_TRANSACT TRN_CANCELORDER KILL_ORDER send failed"},
        {"cancel", [](CTransaction& t, TransactionFacts&) { t.kind = TRN_CANCELORDER; }, 1,
         "RQ_TRANSACT TRN_CANCELORDER send failed"},
        {"cancel multileg, no room for the kill byte",
         [](CTransaction& t, TransactionFacts&) { t.kind = TRN_CANCEL_MULTILEG; }, 2,
         "RQ_TRANSACT TRN_CANCEL_MULTILEG KILL_ORDER send failed"},
        {"central counterparty repo", [](CTransaction& t, TransactionFacts&) { t.kind = TRN_CCP_REPOM; }, 3,
         "RQ_TRANSACT TRN_NEWEXTREPO send failed"},
        {"small exchange deal", [](CTransaction& t, TransactionFacts&) { t.kind = TRN_SMALL_ETS; }, 2,
         "RQ_TRANSACT TRN_NEWOTCORDER send failed"},
        {"multileg kind", multileg, 0, "RQ_TRANSACT TRN_MULTILEG write 0 failed"},
        {"multileg head", multileg, 4, "RQ_TRANSACT TRN_MULTILEG write 1 failed"},
        {"multileg leg", multileg, 14, "RQ_TRANSACT TRN_MULTILEG leg write 2 failed"},
        {"multileg end", multileg, 16, "RQ_TRANSACT TRN_MULTILEG write 3 failed"},
    };
    for (const Row& row : rows) {
        CTransaction t;
        TransactionFacts f = Market(1);
        row.build(t, f);
        CSocketStream stream;
        stream.Reset(true);
        // The limit is a position in the buffer, not a count of body bytes, so the start of the
        // body has to be added.
        stream.SetWriteLimit(CSocketStream::kBodyStart + row.room);
        const BodyOutcome outcome = WriteTransactionBody(stream, t, f);
        // The values themselves are in range, so the outcome must be a failed write and not a
        // refusal; the two statuses are kept apart.
        EXPECT_EQ(outcome.status, BodyOutcome::Status::WriteFailed) << row.name;
        EXPECT_EQ(outcome.text, row.failure) << row.name;
    }
}

// The first value that no longer fits an unsigned 32-bit field; one less is the largest quantity
// that passes.
constexpr int64_t k2p32 = int64_t{1} << 32;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// A value that does not fit its field is refused before a byte is written,
// and the refusal names the field; the values at the edge of the field pass.
TEST(TransactionBodies, ValuesOutsideTheirFieldAreRefusedBeforeWriting) {
    struct Row {
        const char* name;
        std::function<void(CTransaction&, TransactionFacts&)> build;
        const char* field;  // named in the refusal; none when it passes
    };
    auto order = [](uint8_t kind, int64_t quantity) {
        // Captures by value because kind and quantity are parameters of the outer lambda, which
        // has returned long before the row's build is called.
        return [=](CTransaction& t, TransactionFacts&) {
            t.kind = kind;
            t.order = Placed('B');
            t.order.quantity = quantity;
        };
    };
    const Row rows[] = {
        {"new order quantity 2^32-1", order(TRN_NEWORDER, k2p32 - 1), nullptr},
        {"new order quantity 2^32", order(TRN_NEWORDER, k2p32), "quantity 4294967296 is outside 0..4294967295"},
        {"new order quantity -1", order(TRN_NEWORDER, -1), "quantity -1 is outside"},
        {"negotiated order quantity 2^32", order(TRN_NEWRPSORDER, k2p32), "quantity"},
        {"negotiated repo quantity 2^40", order(TRN_NEWRPSREPO, int64_t{1} << 40), "quantity"},
        {"expiration quantity 2^32", order(TRN_NEW_EXPIRATION, k2p32), "quantity"},
        {"update expiration quantity 2^32", order(TRN_UPDATE_EXPIRATION, k2p32), "quantity"},
        {"repo quantity 2^32", order(TRN_NEWEXTREPO, k2p32), "quantity"},
        {"repo with client quantity 2^32", order(TRN_NEWEXTCREPO, k2p32), "quantity"},
        {"over-the-counter quantity 2^32", order(TRN_NEWOTCORDER, k2p32), "quantity"},
        {"counterparty repo order quantity 2^32", order(TRN_CCP_REPO_ORDER, k2p32), "quantity"},
        {"counterparty repo quantity 2^32", order(TRN_CCP_REPOM, k2p32), "quantity"},
        {"small exchange deal quantity 2^32", order(TRN_SMALL_ETS, k2p32), "quantity"},
        {"move with a new quantity 2^32",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_MOVE_ORDER;
             // A flag other than 0 makes the quantity part of the body, so it is checked. The next
             // row leaves the flag at 0 and passes with the same quantity, since an unsent value
             // is not checked.
             t.order.moveFlag = 1;
             t.order.quantity = k2p32;
         },
         "quantity"},
        {"move keeping its volume ignores the quantity",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_MOVE_ORDER;
             t.order.quantity = k2p32;
         },
         nullptr},
        {"hidden quantity -1",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWORDER;
             t.order.hidden = -1;
         },
         "hidden quantity -1 is outside 0..4294967295"},
        {"hidden quantity 2^31-1",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWORDER;
             t.order.hidden = std::numeric_limits<int32_t>::max();
         },
         nullptr},
        {"cover amount 2^32",
         [](CTransaction& t, TransactionFacts& f) {
             t.kind = TRN_NEWORDER;
             // The cover amount comes from the looked-up facts, not from the transaction, and
             // still has to fit the same 32 bits.
             f.coverAmount = k2p32;
         },
         "cover amount 4294967296 is outside 0..4294967295"},
        {"cover amount -1",
         [](CTransaction& t, TransactionFacts& f) {
             t.kind = TRN_NEWORDER;
             f.coverAmount = -1;
         },
         "cover amount"},
        {"auction value whose hundredths fit",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_AUCTION_MKT_ORDER;
             // kMax / 100 is 92233720368547758; times 100 that is 9223372036854775800, just below
             // kMax. One more would give 9223372036854775900, which no longer fits a signed 64-bit
             // number.
             t.order.value = kMax / 100;
         },
         nullptr},
        {"auction value whose hundredths do not fit",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_AUCTION_MKT_ORDER;
             t.order.value = kMax / 100 + 1;
         },
         "value"},
        {"broker reference of 21 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWORDER;
             Set(t.order.brokerRef, "123456789012345678901");
         },
         nullptr},
        {"broker reference of 22 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWORDER;
             // Relies on brokerRef having room for 22 characters: Set would otherwise cut the text
             // and nothing would be refused.
             Set(t.order.brokerRef, "1234567890123456789012");
         },
         "broker reference is longer than 21 characters"},
        {"over-the-counter counterparty of 8 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWOTCORDER;
             // Eight characters fit the field itself; it is this kind that allows only 7. The row
             // after this one sends 12 in the same field for a negotiated order and passes.
             Set(t.order.cpFirmId, "12345678");
         },
         "counterparty code is longer than 7 characters"},
        {"negotiated counterparty firm of 12 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWRPSORDER;
             Set(t.order.cpFirmId, "123456789012");
         },
         nullptr},
        {"match reference of 11 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWEXTREPO;
             Set(t.order.matchRef, "12345678901");
         },
         "match reference is longer than 10 characters"},
        {"settlement code of 13 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_CCP_REPOM;
             Set(t.order.settleCode, "1234567890123");
         },
         "settlement code is longer than 12 characters"},
        {"stop-loss reference of 21 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_STOP;
             t.stop.slPresent = 1;
             // The limit for a stop's reference is 20, one less than for an order's broker
             // reference, so 21 characters are refused here and accepted there.
             t.stop.slBrokerRef = std::string(21, 'r');
         },
         "stop-loss broker reference is longer than 20 characters"},
        {"take-profit reference of 21 characters, part absent",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_STOP;
             // tpPresent stays 0, so the reference is not sent and its length does not matter; the
             // next row turns the part on and is refused for the same text.
             t.stop.tpBrokerRef = std::string(21, 'r');
         },
         nullptr},
        {"take-profit reference of 21 characters",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_STOP;
             t.stop.tpPresent = 1;
             t.stop.tpBrokerRef = std::string(21, 'r');
         },
         "take-profit broker reference"},
        {"trade number 2^63",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_NEWREPORT4;
             // 2^63 fits the unsigned member but not a signed 64-bit number, which is the limit
             // applied. Using the last slot shows that the check does not stop at the first trade.
             t.order.tradeNo[3] = uint64_t{1} << 63;
         },
         "trade number 9223372036854775808 is outside"},
        {"move of order number 2^63",
         [](CTransaction& t, TransactionFacts&) {
             t.kind = TRN_MOVE_ORDER;
             t.order.orderNo = uint64_t{1} << 63;
         },
         "order number"},
        {"kind without a body", [](CTransaction& t, TransactionFacts&) { t.kind = 9; }, "kind 9 has no body"},
        {"kind 0", [](CTransaction& t, TransactionFacts&) { t.kind = 0; }, "kind 0 has no body"},
    };
    for (const Row& row : rows) {
        CTransaction t;
        TransactionFacts f = Market(1);
        row.build(t, f);
        CSocketStream stream;
        stream.Reset(true);
        const BodyOutcome outcome = WriteTransactionBody(stream, t, f);
        // A row without a field is one that must pass, and there the check on its own has to agree
        // with the writer.
        if (!row.field) {
            EXPECT_TRUE(outcome.Ok()) << row.name << ": " << outcome.text;
            EXPECT_TRUE(CheckTransactionValues(t, f).empty()) << row.name;
            continue;
        }
        EXPECT_EQ(outcome.status, BodyOutcome::Status::Refused) << row.name;
        // Looks for a part of the text, so a row may give the whole range or only the field's
        // name.
        EXPECT_NE(outcome.text.find(row.field), std::string::npos) << row.name << ": " << outcome.text;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(outcome.text.rfind("RQ_TRANSACT ", 0), 0u) << outcome.text;
        // The writer has to hand on the text of the check unchanged, so a caller that checks first
        // and one that only writes report the same refusal.
        EXPECT_EQ(outcome.text, CheckTransactionValues(t, f)) << row.name;
        // Even the kind byte must be missing: the check comes before the first write, so a refused
        // request leaves no partial body in the stream.
        EXPECT_EQ(stream.GetCursor(), CSocketStream::kBodyStart) << row.name << ": nothing may be written";
    }
}

TEST(TransactionBodies, RefusalNamesTheKind) {
    CTransaction t;
    t.kind = TRN_NEWORDER;
    t.order.quantity = int64_t{1} << 32;
    // Default facts are enough here, since the refusal depends on the transaction alone.
    EXPECT_EQ(CheckTransactionValues(t, {}),
              "RQ_TRANSACT TRN_NEWORDER refused: quantity 4294967296 is outside 0..4294967295");
    // The quantity is still too large at this point, yet the refusal speaks of the kind: without a
    // body there is no field to check. There is no kind name to put before "refused" either, so
    // the text has only the number.
    t.kind = 25;
    EXPECT_EQ(CheckTransactionValues(t, {}), "RQ_TRANSACT refused: kind 25 has no body");
}

}  // namespace
}  // namespace qxa
