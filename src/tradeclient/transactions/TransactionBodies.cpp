/*
 * Turns a transaction into the bytes of its request body. WriteTransactionBody has the values
 * checked before it touches the stream, so a refusal leaves nothing half written. Two cancel kinds
 * and the multileg order then go to functions that report several failure texts of their own; the
 * other kinds share one writer, whose sticky flag is read once after the last field. The server
 * version, the server mode, the market and the cover amount in the facts decide which optional
 * fields appear. The order of the writes is the wire format, so a field moved or added here
 * changes what the server reads.
 */
#include "tradeclient/transactions/TransactionBodies.h"

#include <string_view>
#include <utility>

#include "model/TradeCodes.h"
#include "tradeclient/transactions/TransactionKinds.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// Writes field after field and stops at the first one that does not fit: a
// later, shorter field must not land where the failed one belonged.
class BodyWriter {
public:
    explicit BodyWriter(CSocketStream& stream) : m_s(stream) {}

    // Once false it stays false, so a single look after a chain of writes covers the whole chain.
    bool Ok() const { return m_ok; }

    BodyWriter& C(char v) {
        return Put([&] { return m_s.WriteChar(v); });
    }
    BodyWriter& B(uint8_t v) {
        return Put([&] { return m_s.WriteByte(v); });
    }
    BodyWriter& W(uint16_t v) {
        return Put([&] { return m_s.WriteWord(v); });
    }
    BodyWriter& L(int32_t v) {
        return Put([&] { return m_s.WritePacked32(v); });
    }
    // The checks let only values of 0..2^32-1 through; the wire's packed form
    // is signed, so the upper half goes out as its 32-bit pattern.
    BodyWriter& LU(uint64_t v) {
        // 3000000000, for example, goes out as -1294967296.
        return Put([&] { return m_s.WritePacked32(static_cast<int32_t>(static_cast<uint32_t>(v))); });
    }
    BodyWriter& G(int64_t v) {
        return Put([&] { return m_s.WritePacked64(v); });
    }
    BodyWriter& S(uint32_t n, const char* text) {
        return Put([&] { return m_s.WriteFixedString(n, text); });
    }
    BodyWriter& Z(uint32_t n, const char* text) {
        return Put([&] { return m_s.WriteString(n, text); });
    }

private:
    // The write comes in as a callable so that after a failure it is not even started; the rest of
    // the chain then runs through without effect.
    template <typename Write>
    BodyWriter& Put(Write&& write) {
        if (m_ok) m_ok = write();
        return *this;
    }

    CSocketStream& m_s;
    bool m_ok = true;
};

// Unlike a refusal, a failed write can leave the first fields in the stream, so the caller must
// not send what is there.
BodyOutcome Failed(std::string_view text) { return {BodyOutcome::Status::WriteFailed, std::string(text)}; }

// A security that was not found counts as another market, and the refund rate that depends on this
// is then left out.
bool IsMarketOne(const TransactionFacts& f) { return f.security && f.security->marketId == 1; }

// The fields every order-like body opens with.
void Head(BodyWriter& w, const COrderBody& o) { w.W(o.secId).W(o.boardId).L(o.client); }

void NewOrder(BodyWriter& w, const CTransaction& t, const TransactionFacts& f) {
    const COrderBody& o = t.order;
    w.LU(o.packetId).W(o.secId).W(o.boardId).L(o.client).C(o.buySell).B(o.flags).L(o.price).LU(o.quantity);
    w.Z(21, o.brokerRef.data());
    // Presence decides, not the amount: a computed cover of 0 is still written, while an empty
    // optional leaves no field at all.
    if (f.coverAmount) w.G(*f.coverAmount);
    w.B(o.condition);
    // The condition byte just written tells the reader whether this group follows. Within it a
    // server of version 62 gets four fields, one of version 63 the one-cancels-all id as a fifth.
    if (o.condition != COND_NONE) {
        w.L(o.conditionValue).L(o.validAfter).L(o.validBefore).B(o.withinPos);
        if (f.serverVersion >= kVersionOcoId) w.LU(o.ocoId);
    }
    w.L(o.expDate).LU(static_cast<uint32_t>(o.hidden)).B(o.venue).C(o.auxChar).LU(o.auxNumber).G(o.value);
}

// Two kinds share the fields up to the refund rate. The plain order then ends with its order
// value; the repo goes on with its rate and second price and, in server mode M, the unconditional
// byte.
void RpsOrder(BodyWriter& w, const CTransaction& t, const TransactionFacts& f) {
    const COrderBody& o = t.order;
    Head(w, o);
    w.C(o.buySell).S(12, o.cpFirmId.data()).L(o.price).LU(o.quantity).Z(21, o.brokerRef.data());
    w.Z(10, o.matchRef.data()).Z(12, o.settleCode.data()).L(o.refundRate);
    if (t.kind == TRN_NEWRPSORDER) {
        w.G(o.orderValue);
        return;
    }
    w.L(o.repoRate).L(o.price2);
    if (f.serverModeM) w.B(o.unconditional);
}

// Three kinds share the fields up to the start discount and differ in their tails. TRN_CCP_REPOM
// ends with the match reference, TRN_NEWEXTREPO puts it after the discounts, and TRN_NEWEXTCREPO
// has the counterparty's client in its place. The refund rate goes out for market 1 alone, and not
// for TRN_CCP_REPOM.
void ExtRepo(BodyWriter& w, const CTransaction& t, const TransactionFacts& f) {
    const COrderBody& o = t.order;
    Head(w, o);
    w.C(o.buySell).S(12, o.cpFirmId.data()).LU(o.quantity).Z(21, o.brokerRef.data()).Z(12, o.settleCode.data());
    w.L(o.repoRate).G(o.value).LU(o.repoTerm).L(o.startDiscount);
    if (t.kind == TRN_CCP_REPOM) {
        w.Z(10, o.matchRef.data());
        return;
    }
    w.L(o.lowerDiscount).L(o.upperDiscount).C(o.blockSecurities);
    if (t.kind == TRN_NEWEXTREPO) {
        w.Z(10, o.matchRef.data());
        if (IsMarketOne(f)) w.L(o.refundRate);
        if (f.serverModeM) w.B(o.unconditional);
        return;
    }
    w.L(o.cpClient);
    if (IsMarketOne(f)) w.L(o.refundRate);
}

// Neither a count nor an end mark is written, so the number of pairs has to follow from the kind.
// Unused slots go out too.
void Trades(BodyWriter& w, const COrderBody& o, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) w.G(static_cast<int64_t>(o.tradeNo[i])).C(o.tradeKind[i]);
}

void Stop(BodyWriter& w, const CStopBody& s) {
    // The mask goes ahead of the two optional groups: its bits 0x001 and 0x010 say whether the
    // stop-loss and the take-profit fields follow.
    w.LU(s.stopPacketId).LU(s.stopKey).W(s.secId).W(s.boardId).L(s.client).C(s.buySell).W(StopMask(s));
    // A negative linked order number goes out as 0, the same as no linked order.
    w.L(s.validBefore).G(s.linkedOrderNo > 0 ? s.linkedOrderNo : 0).L(s.expDate).B(s.venue);
    if (s.slPresent)
        w.L(s.slActivationPrice).L(s.slOrderPrice).L(s.slQuantity).L(s.slGuardTime).Z(20, s.slBrokerRef.c_str());
    if (s.tpPresent)
        w.L(s.tpActivationPrice)
            .L(s.tpCorrection)
            .L(s.tpGuardSpread)
            .L(s.tpQuantity)
            .L(s.tpGuardTime)
            .Z(20, s.tpBrokerRef.c_str());
}

// A cancel that may end with the kill byte; that byte has a failure text of its own.
BodyOutcome CancelWithKill(CSocketStream& stream, const CTransaction& t, const TransactionFacts& f,
                           std::string_view killFailure) {
    BodyWriter w(stream);
    w.C(static_cast<char>(t.kind));
    // Only the order cancel has this byte; a multileg cancel goes straight on to the target's id.
    if (t.kind == TRN_CANCELORDER) w.B(f.conditionalCancel ? 1 : 0);
    w.LU(t.targetTransactionId);
    // Checked before the kill byte, so that a failure up to here is not reported with that byte's
    // text.
    if (!w.Ok()) return Failed(BodyFailureText(t.kind));
    // Only the lowest bit of the flags is sent: flags of 3 give 1, flags of 2 give 0.
    if (f.serverVersion >= kVersionKillFlag && !w.B(t.flags & 1).Ok()) return Failed(killFailure);
    return {};
}

BodyOutcome Multileg(CSocketStream& stream, const CTransaction& t, const TransactionFacts& f) {
    const CTransactionLegs& m = t.legs;
    BodyWriter w(stream);
    if (!w.C(static_cast<char>(t.kind)).Ok()) return Failed("RQ_TRANSACT TRN_MULTILEG write 0 failed");
    const bool block = f.serverVersion < kVersionPlainMultileg;
    // Taken before the placeholder is written, so that the patch at the end lands on the
    // placeholder and not on the security id.
    const CSocketStream::Position lengthAt = stream.GetCursor();
    if (block) w.W(0xFFFF);
    w.W(m.secId)
        .L(m.client)
        .C(m.buySell)
        .B(m.multilegByte)
        .G(static_cast<int64_t>(m.multilegNumber))
        .LU(m.multilegWord);
    if (!w.Ok()) return Failed("RQ_TRANSACT TRN_MULTILEG write 1 failed");
    for (const CTransactionLeg& leg : m.legs) {
        // 65535 marks the first unused slot; legs behind it are not sent. The same value ends the
        // list on the wire, so it cannot serve as a leg's security id.
        if (leg.secId == 65535) break;
        if (!w.W(leg.secId).C(leg.buySell).LU(leg.quantity).L(leg.price).Ok())
            return Failed("RQ_TRANSACT TRN_MULTILEG leg write 2 failed");
    }
    // Written even when there are no legs or when each slot is used, since no leg count goes out.
    if (!w.W(0xFFFF).Ok()) return Failed("RQ_TRANSACT TRN_MULTILEG write 3 failed");
    // Must come after the end mark, when the block has its full length.
    if (block && !stream.PatchBlockLength(lengthAt, true)) return Failed("RQ_TRANSACT TRN_MULTILEG write size failed");
    return {};
}

}  // namespace

// Some bits are set when their flag is false: 0x004, 0x040, 0x100 and 0x200. A take-profit at a
// limit price, in lots, without credit, with the correction flag but not the guard spread flag
// gives 0x010 + 0x200 = 0x210. Bit 0x200 stays clear for a take-profit by market, whatever its
// flag says.
uint16_t StopMask(const CStopBody& s) {
    uint16_t mask = 0;
    if (s.slPresent) {
        mask |= 0x001;
        if (s.slByMarket) mask |= 0x002;
        if (!s.slQuantityInLots) mask |= 0x004;
        if (s.slUseCredit) mask |= 0x008;
    }
    if (s.tpPresent) {
        mask |= 0x010;
        if (s.tpByMarket) mask |= 0x020;
        if (!s.tpQuantityInLots) mask |= 0x040;
        if (s.tpUseCredit) mask |= 0x080;
        if (!s.tpCorrectionFlag) mask |= 0x100;
        if (!s.tpByMarket && !s.tpGuardSpreadFlag) mask |= 0x200;
    }
    if (s.optionFlag) mask |= 0x400;
    return mask;
}

BodyOutcome WriteTransactionBody(CSocketStream& stream, const CTransaction& t, const TransactionFacts& f) {
    if (std::string refused = CheckTransactionValues(t, f); !refused.empty())
        return {BodyOutcome::Status::Refused, std::move(refused)};

    // These kinds write their kind byte themselves and so must return before the shared writer
    // below puts one out.
    switch (t.kind) {
        case TRN_CANCELORDER: return CancelWithKill(stream, t, f, "RQ_TRANSACT TRN_CANCELORDER KILL_ORDER send failed");
        case TRN_CANCEL_MULTILEG:
            return CancelWithKill(stream, t, f, "RQ_TRANSACT TRN_CANCEL_MULTILEG KILL_ORDER send failed");
        case TRN_MULTILEG: return Multileg(stream, t, f);
        default: break;
    }

    const COrderBody& o = t.order;
    BodyWriter w(stream);
    w.C(static_cast<char>(t.kind));
    switch (t.kind) {
        case TRN_NEWORDER: NewOrder(w, t, f); break;
        case TRN_ZAP:
            // The flags go first because they tell the reader which of the three fields follow:
            // 0x0A0 is followed by the security and the market byte, without a client.
            w.W(t.groupFlags);
            if (t.groupFlags & 0x020) w.W(t.groupSecId);
            if (t.groupFlags & 0x040) w.L(t.groupClient);
            if (t.groupFlags & 0x080) w.B(t.groupMarket);
            break;
        case TRN_NEWRPSORDER:
        case TRN_NEWRPSREPO: RpsOrder(w, t, f); break;
        case TRN_CANCELRPSORDER:
        case TRN_CANCELREPORT4:
        case TRN_CANCELOTCORDER:
        case TRN_CANCELSTOP: w.LU(t.targetTransactionId); break;
        case TRN_NEWREPORT4:
        case TRN_COMPLEX_REPORT:
        case TRN_CANCEL_TRADES: Trades(w, o, o.tradeNo.size()); break;
        case TRN_SIMPLECLEARING: Trades(w, o, 1); break;
        case TRN_AUCTION_MKT_ORDER:
            Head(w, o);
            w.Z(21, o.brokerRef.data()).G(o.value);
            break;
        case TRN_NEW_EXPIRATION:
        case TRN_UPDATE_EXPIRATION:
            Head(w, o);
            w.LU(o.quantity);
            if (t.kind == TRN_UPDATE_EXPIRATION) w.LU(o.packetId);
            break;
        case TRN_NEWEXTREPO:
        case TRN_NEWEXTCREPO:
        case TRN_CCP_REPOM: ExtRepo(w, t, f); break;
        case TRN_MOVE_ORDER:
            w.B(o.moveFlag).G(static_cast<int64_t>(o.orderNo)).L(o.price);
            // With move flag 0 the quantity is not sent, and the checks do not look at it either.
            if (o.moveFlag != 0) w.LU(o.quantity);
            break;
        case TRN_STOP: Stop(w, t.stop); break;
        case TRN_NEWOTCORDER:
            Head(w, o);
            w.C(o.buySell).Z(7, o.cpFirmId.data()).L(o.price).LU(o.quantity).Z(21, o.brokerRef.data());
            break;
        case TRN_CCP_REPO_ORDER:
            w.LU(o.packetId);
            Head(w, o);
            w.C(o.buySell).B(o.flags).L(o.price).LU(o.quantity).G(o.value).Z(21, o.brokerRef.data());
            break;
        case TRN_SMALL_ETS: w.L(o.client).S(3, o.currency.data()).C(o.buySell).LU(o.quantity); break;
    }
    // A kind without a case above cannot get here, because the checks have refused it.
    if (!w.Ok()) return Failed(BodyFailureText(t.kind));
    return {};
}

}  // namespace qxa
