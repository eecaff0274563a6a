/*
 * Turns the bytes of one trading request into a TransactionRequest and writes the opening of its
 * reply. ReadTransaction takes the kind byte, hands the body to the reader of that kind, and reads
 * a signed trailer if bytes are left. The readers call the stream in wire order and stop at the
 * first failed read, so the order of the calls is the format itself. WriteAcceptance and
 * WriteRefusal answer by the same kind byte, which fixes the fields that follow the result code.
 */
#include "testserver/TradingRequest.h"

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint32_t kBrokerRefLength = 21;
constexpr uint32_t kStopRefLength = 20;
constexpr uint16_t kStopLossPart = 0x001;
constexpr uint16_t kTakeProfitPart = 0x010;

bool More(const CSocketStream& in) { return in.GetCursor() < in.GetDataEnd(); }

// The stream reads packed numbers as signed; the cast keeps the bits, so a packed -1 becomes
// 4294967295.
bool ReadU32(CSocketStream& in, uint32_t& v) {
    int32_t packed = 0;
    if (!in.ReadPacked32(packed)) return false;
    v = static_cast<uint32_t>(packed);
    return true;
}

bool ReadNewOrder(CSocketStream& in, NewOrderRequest& o) {
    // One char longer than the longest reference, leaving room for the terminating zero that the
    // assignment to a std::string relies on.
    char ref[kBrokerRefLength + 1] = {};
    bool ok = ReadU32(in, o.packetId) && in.ReadWord(o.security) && in.ReadWord(o.board) && ReadU32(in, o.client) &&
              in.ReadChar(o.side) && in.ReadByte(o.flags) && in.ReadPacked32(o.price) && in.ReadPacked32(o.quantity) &&
              in.ReadString(kBrokerRefLength, ref) && in.ReadByte(o.condition.kind);
    if (!ok) return false;
    o.brokerRef = ref;
    // The server announces protocol 64: a condition carries its one-cancels-all id.
    if (o.condition.kind != 0) {
        // These five fields are on the wire only after a non-zero condition kind. Reading them for
        // kind 0 would swallow the expiration and all that follows it.
        ok = in.ReadPacked32(o.condition.value) && in.ReadPacked32(o.condition.validFrom) &&
             in.ReadPacked32(o.condition.validBefore) && in.ReadByte(o.condition.withinPosition) &&
             in.ReadPacked32(o.condition.oneCancelsAll);
    }
    return ok && in.ReadPacked32(o.expiration) && in.ReadPacked32(o.hidden) && in.ReadByte(o.venue) &&
           in.ReadChar(o.auxChar) && in.ReadPacked32(o.auxNumber) && in.ReadPacked64(o.value);
}

bool ReadCancel(CSocketStream& in, CancelOrderRequest& c) {
    // Protocol 64: the kill byte ends the body.
    c.killFlagSent = true;
    return in.ReadByte(c.conditional) && ReadU32(in, c.target) && in.ReadByte(c.kill);
}

bool ReadMove(CSocketStream& in, MoveOrderRequest& m) {
    // With move flag 0 no quantity is sent and the field keeps its 0; the short circuit counts
    // that as a complete body.
    return in.ReadByte(m.moveFlag) && in.ReadPacked64(m.orderNo) && in.ReadPacked32(m.price) &&
           (m.moveFlag == 0 || in.ReadPacked32(m.quantity));
}

bool ReadStop(CSocketStream& in, StopOrderRequest& o) {
    // Both parts read into this one buffer, so each copies its reference out before the next read.
    char ref[kStopRefLength + 1] = {};
    if (!(ReadU32(in, o.packetId) && ReadU32(in, o.stopKey) && in.ReadWord(o.security) && in.ReadWord(o.board) &&
          ReadU32(in, o.client) && in.ReadChar(o.side) && in.ReadWord(o.mask) && in.ReadPacked32(o.validBefore) &&
          in.ReadPacked64(o.linkedOrderNo) && in.ReadPacked32(o.expiration) && in.ReadByte(o.venue)))
        return false;
    // The mask alone tells which parts are present, and the stop loss comes first. A mask of 0x011
    // brings both, 0x001 only this one, and with neither bit the body ends at the venue.
    if (o.mask & kStopLossPart) {
        StopLossPart& p = o.stopLoss.emplace();
        if (!(in.ReadPacked32(p.activation) && in.ReadPacked32(p.price) && in.ReadPacked32(p.quantity) &&
              in.ReadPacked32(p.guardTime) && in.ReadString(kStopRefLength, ref)))
            return false;
        p.brokerRef = ref;
    }
    if (o.mask & kTakeProfitPart) {
        TakeProfitPart& p = o.takeProfit.emplace();
        if (!(in.ReadPacked32(p.activation) && in.ReadPacked32(p.correction) && in.ReadPacked32(p.guardSpread) &&
              in.ReadPacked32(p.quantity) && in.ReadPacked32(p.guardTime) && in.ReadString(kStopRefLength, ref)))
            return false;
        p.brokerRef = ref;
    }
    return true;
}

bool ReadSignature(CSocketStream& in, TransactionRequest& t) {
    uint16_t length = 0;
    const uint8_t* bytes = nullptr;
    // A zero length skips GetBytes and leaves the pointer null. The empty range still adds an
    // entry, so the list keeps one signature per text.
    if (!in.ReadWord(length) || (length != 0 && !in.GetBytes(bytes, length))) return false;
    t.signatures.emplace_back(bytes, bytes + length);
    return true;
}

// The local seconds of the day and the text's counter, its signature, then a
// counter and a signature per further text, up to the end.
bool ReadTrailer(CSocketStream& in, TransactionRequest& t) {
    // The seconds are read only to move the cursor past them.
    int32_t seconds = 0;
    if (!in.ReadPacked32(seconds) || !ReadU32(in, t.textCounter) || !ReadSignature(in, t)) return false;
    t.signedTrailer = true;
    // After a full read there is one signature more than coverTexts: three signed texts give three
    // signatures and a coverTexts of 2.
    while (More(in)) {
        uint32_t counter = 0;
        if (!ReadU32(in, counter) || !ReadSignature(in, t)) return false;
        ++t.coverTexts;
    }
    return true;
}

// Tells for which kinds a refusal has a sub-broker byte after its code. The reader of the reply
// needs the same list, or it would take that byte for the first figure.
bool NamesSubBroker(uint8_t kind) {
    switch (kind) {
        case 1:
        case 4:
        case 5:
        case 10:
        case 12:
        case 13:
        case 14:
        case 15:
        case 20:
        case 26:
        case 28: return true;
        default: return false;
    }
}

}  // namespace

// The result tells three cases apart: `known` false for an empty body or a kind with no reader,
// `known` without `decoded` for a malformed body, and both set for a full read.
TransactionRequest ReadTransaction(CSocketStream& in, const std::function<bool(uint16_t)>& marketOne) {
    TransactionRequest t;
    if (!in.ReadByte(t.kind)) return t;
    bool ok = false;
    switch (t.kind) {
        case kTransactNewOrder: ok = ReadNewOrder(in, t.newOrder); break;
        case kTransactCancelOrder: ok = ReadCancel(in, t.cancel); break;
        case kTransactMoveOrder: ok = ReadMove(in, t.move); break;
        case kTransactStop: ok = ReadStop(in, t.stop); break;
        case kTransactCancelStop: ok = ReadU32(in, t.cancelStop); break;
        case kTransactNegotiated:
        case kTransactNegotiatedRepo:
        case kTransactValueRepo:
        case kTransactOtc: ok = ReadNegotiated(in, t.kind, t.negotiated, marketOne); break;
        case kTransactReport: ok = ReadReportTrades(in, t.reportTrades); break;
        case kTransactCancelNegotiated:
        case kTransactCancelReport:
        case kTransactCancelOtc: ok = ReadU32(in, t.target); break;
        case kTransactCancelMultileg: ok = ReadU32(in, t.target) && in.ReadByte(t.cancel.kill); break;
        default: return t;
    }
    t.known = true;
    // A body that ends without a trailer is still decoded, with signedTrailer left false. Bytes
    // left after the body must form a whole trailer, otherwise the request counts as malformed.
    t.decoded = ok && (!More(in) || ReadTrailer(in, t));
    return t;
}

bool WriteAcceptance(CSocketStream& out, uint8_t kind, uint32_t transactionId, int32_t acceptTime, uint32_t packetId) {
    if (!out.WriteByte(0)) return false;
    // The order id is 64-bit on the wire; its low 32 bits are the transaction id.
    const auto orderId = static_cast<int64_t>(transactionId);
    switch (kind) {
        case kTransactNewOrder:
        case kTransactStop:
            return out.WritePacked64(orderId) && out.WritePacked32(acceptTime) &&
                   out.WritePacked32(static_cast<int32_t>(packetId));
        case kTransactMoveOrder:
        case kTransactNegotiated:
        case kTransactNegotiatedRepo:
        case kTransactValueRepo:
        case kTransactOtc:
        case kTransactReport: return out.WritePacked64(orderId) && out.WritePacked32(acceptTime);
        default: return true;
    }
}

bool WriteRefusal(CSocketStream& out, uint8_t kind, const Refusal& refusal, bool subBrokers) {
    if (!out.WriteByte(refusal.code)) return false;
    // The byte is written even when the refusal names no sub-broker, as 0, so that the figures
    // after it keep their place.
    if (subBrokers && NamesSubBroker(kind) && !out.WriteByte(refusal.subBroker.value_or(0))) return false;
    return WriteRefusalFigures(out, refusal, kind == kTransactStop);
}

}  // namespace testserver

}  // namespace qxa
