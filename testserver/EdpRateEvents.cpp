/*
 * Turns rate records into events, one event per record in the order given. Each goes through the
 * shared Written, so a field that cannot be written throws instead of giving a cut event.
 */
#include "testserver/EdpRateEvents.h"

#include "testserver/EventWriting.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kEventEdpRate = 110;
// The same limits the market file reader puts on these two attributes.
constexpr uint32_t kCodeLength = 4;
constexpr uint32_t kSecurityCodeLength = 25;

}  // namespace

EventBytes EncodeEdpRate(const EdpRateRecord& rate) {
    return Written([&](CSocketStream& s) {
        return s.WriteByte(kEventEdpRate) && s.WriteString(kCodeLength, rate.code.c_str()) &&
               s.WriteString(kSecurityCodeLength, rate.securityCode.c_str()) && s.WriteByte(rate.market) &&
               s.WritePacked32(rate.rate);
    });
}

std::vector<EventBytes> EdpRateEvents(const std::vector<EdpRateRecord>& rates) {
    std::vector<EventBytes> events;
    events.reserve(rates.size());
    for (const EdpRateRecord& rate : rates) events.push_back(EncodeEdpRate(rate));
    return events;
}

}  // namespace testserver

}  // namespace qxa
