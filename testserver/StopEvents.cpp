#include "testserver/StopEvents.h"

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

bool WriteDetails(CSocketStream& s, const StopChange::Details& d) {
    if (d.status == kStopDenied)
        return s.WriteByte(d.denial.code) && (!d.denial.subBroker || s.WriteByte(*d.denial.subBroker)) &&
               WriteRefusalFigures(s, d.denial, true);
    if (d.status == kStopRejected) return s.WriteString(512, d.rejection.c_str());
    return true;
}

template <typename T, typename Write>
bool Field(const std::optional<T>& field, Write write) {
    return !field || write(*field);
}

}  // namespace

uint32_t StopChangeMask(const StopChange& c) {
    const bool present[] = {c.status.has_value(),
                            c.takeProfitExtremum.has_value(),
                            c.takeProfitLevel.has_value(),
                            c.withdrawTime.has_value(),
                            c.canceller.has_value(),
                            c.activeOrderNo.has_value(),
                            c.allTradeNo.has_value(),
                            c.details.has_value(),
                            c.security.has_value(),
                            c.board.has_value(),
                            c.client.has_value(),
                            c.side.has_value(),
                            c.options.has_value(),
                            c.validBefore.has_value(),
                            c.author.has_value(),
                            c.acceptTime.has_value(),
                            c.linkedOrderNo.has_value(),
                            c.stopLossPrice.has_value(),
                            c.stopLossActivation.has_value(),
                            c.stopLossGuardTime.has_value(),
                            c.stopLossQuantity.has_value(),
                            c.stopLossBrokerRef.has_value(),
                            c.takeProfitCorrection.has_value(),
                            c.takeProfitSpread.has_value(),
                            c.takeProfitActivation.has_value(),
                            c.takeProfitGuardTime.has_value(),
                            c.takeProfitQuantity.has_value(),
                            c.takeProfitBrokerRef.has_value(),
                            c.expiry.has_value(),
                            c.figure29.has_value(),
                            c.routingScheme.has_value()};
    uint32_t mask = 0;
    for (size_t bit = 0; bit < std::size(present); ++bit)
        if (present[bit]) mask |= 1u << bit;
    return mask;
}

EventBytes EncodeStop(const StopChange& c) {
    return Sized(kEventStop, Written([&](CSocketStream& s) {
                     const auto p32 = [&](int32_t v) { return s.WritePacked32(v); };
                     const auto p64 = [&](int64_t v) { return s.WritePacked64(v); };
                     const auto word = [&](uint16_t v) { return s.WriteWord(v); };
                     const auto text = [&](uint32_t n) {
                         return [&s, n](const std::string& v) { return s.WriteString(n, v.c_str()); };
                     };
                     return s.WritePacked32(static_cast<int32_t>(c.transactionId)) &&
                            s.WritePacked32(static_cast<int32_t>(StopChangeMask(c))) &&
                            Field(c.status, [&](uint8_t v) { return s.WriteByte(v); }) &&
                            Field(c.takeProfitExtremum, p32) && Field(c.takeProfitLevel, p32) &&
                            Field(c.withdrawTime, p32) && Field(c.canceller, text(12)) && Field(c.activeOrderNo, p64) &&
                            Field(c.allTradeNo, p64) &&
                            Field(c.details, [&](const StopChange::Details& d) { return WriteDetails(s, d); }) &&
                            Field(c.security, word) && Field(c.board, word) &&
                            Field(c.client, [&](uint32_t v) { return s.WritePacked32(static_cast<int32_t>(v)); }) &&
                            Field(c.side, [&](char v) { return s.WriteChar(v); }) && Field(c.options, word) &&
                            Field(c.validBefore, p32) && Field(c.author, text(12)) && Field(c.acceptTime, p32) &&
                            Field(c.linkedOrderNo, p64) && Field(c.stopLossPrice, p32) &&
                            Field(c.stopLossActivation, p32) && Field(c.stopLossGuardTime, p32) &&
                            Field(c.stopLossQuantity, p32) && Field(c.stopLossBrokerRef, text(20)) &&
                            Field(c.takeProfitCorrection, p32) && Field(c.takeProfitSpread, p32) &&
                            Field(c.takeProfitActivation, p32) && Field(c.takeProfitGuardTime, p32) &&
                            Field(c.takeProfitQuantity, p32) && Field(c.takeProfitBrokerRef, text(20)) &&
                            Field(c.expiry, p32) && Field(c.figure29, p32) &&
                            Field(c.routingScheme, [&](uint8_t v) { return s.WriteByte(v); });
                 }));
}

}  // namespace testserver

}  // namespace qxa
