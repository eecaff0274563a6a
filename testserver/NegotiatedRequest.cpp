/*
 * Parses the bodies of bilateral transactions from the stream into NegotiatedRequest or
 * ReportTrades. ReadNegotiated takes the leading fields through ReadHead, then the kind picks
 * which fields follow and in what order. Reads are chained with &&, so the first failure ends the
 * parse with false, while the fields read up to then stay stored in the caller's object.
 */
#include "testserver/NegotiatedRequest.h"

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint32_t kFirmLength = 12;
constexpr uint32_t kOtcFirmLength = 7;
constexpr uint32_t kBrokerRefLength = 21;
constexpr uint32_t kMatchRefLength = 10;
constexpr uint32_t kSettleCodeLength = 12;

// The buffer is one byte longer than n and starts zeroed, so c_str() finds an end even when all n
// bytes are filled.
bool ReadText(CSocketStream& in, uint32_t n, std::string& text) {
    std::string buffer(n + 1, '\0');
    if (!in.ReadString(n, buffer.data())) return false;
    text = buffer.c_str();
    return true;
}

// Exactly n bytes; the code is what stands before the first zero byte.
bool ReadFixed(CSocketStream& in, uint32_t n, std::string& text) {
    std::string buffer(n + 1, '\0');
    if (!in.ReadFixedString(n, buffer.data())) return false;
    text = buffer.c_str();
    return true;
}

bool ReadHead(CSocketStream& in, NegotiatedRequest& o) {
    int32_t client = 0;
    if (!(in.ReadWord(o.security) && in.ReadWord(o.board) && in.ReadPacked32(client) && in.ReadChar(o.side)))
        return false;
    o.client = static_cast<uint32_t>(client);
    return true;
}

}  // namespace

bool ReadNegotiated(CSocketStream& in, uint8_t kind, NegotiatedRequest& o,
                    const std::function<bool(uint16_t)>& marketOne) {
    if (!ReadHead(in, o)) return false;
    switch (kind) {
        case kTransactNegotiated:
        case kTransactNegotiatedRepo: {
            const bool ok = ReadFixed(in, kFirmLength, o.counterparty) && in.ReadPacked32(o.price) &&
                            in.ReadPacked32(o.quantity) && ReadText(in, kBrokerRefLength, o.brokerRef) &&
                            ReadText(in, kMatchRefLength, o.matchRef) &&
                            ReadText(in, kSettleCodeLength, o.settleCode) && in.ReadPacked32(o.refundRate);
            if (!ok) return false;
            // Kinds 4 and 5 share everything up to the refund rate and differ only in this ending.
            if (kind == kTransactNegotiated) return in.ReadPacked64(o.orderValue);
            return in.ReadPacked32(o.repoRate) && in.ReadPacked32(o.secondPrice);
        }
        // This kind brings no price, and its match reference comes after the discounts, not before
        // the settle code as in kinds 4 and 5.
        case kTransactValueRepo: {
            const bool ok = ReadFixed(in, kFirmLength, o.counterparty) && in.ReadPacked32(o.quantity) &&
                            ReadText(in, kBrokerRefLength, o.brokerRef) &&
                            ReadText(in, kSettleCodeLength, o.settleCode) && in.ReadPacked32(o.repoRate) &&
                            in.ReadPacked64(o.value) && in.ReadPacked32(o.repoTerm) &&
                            in.ReadPacked32(o.startDiscount) && in.ReadPacked32(o.lowerDiscount) &&
                            in.ReadPacked32(o.upperDiscount) && in.ReadChar(o.blockSecurities) &&
                            ReadText(in, kMatchRefLength, o.matchRef);
            // Relies on ReadHead having stored the security. An empty marketOne counts as "not
            // market 1", so the rate is then left unread.
            return ok && (!(marketOne && marketOne(o.security)) || in.ReadPacked32(o.refundRate));
        }
        case kTransactOtc:
            return ReadText(in, kOtcFirmLength, o.counterparty) && in.ReadPacked32(o.price) &&
                   in.ReadPacked32(o.quantity) && ReadText(in, kBrokerRefLength, o.brokerRef);
        default: return false;
    }
}

// Reads exactly four entries with no count before them, so a body with fewer fails; entries read
// before the failure stay filled.
bool ReadReportTrades(CSocketStream& in, ReportTrades& trades) {
    for (auto& [number, side] : trades) {
        if (!in.ReadPacked64(number) || !in.ReadChar(side)) return false;
    }
    return true;
}

}  // namespace testserver

}  // namespace qxa
