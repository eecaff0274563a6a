// The small events that set a session value or bring a notice: supervisor,
// pipe status, overnight, password result, option expiration, the server's
// date, the currency rate, the poll delay and the derivatives session.
#include <array>
#include <exception>
#include <stdexcept>

#include "cache/ops/PositionOps.h"
#include "cache/stores/TSCache.h"
#include "common/DateTime.h"
#include "model/ConnectionData.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/MessageEvent.h"
#include "tradeclient/events/SessionEvents.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint32_t kPasswordTextMax = 12;
constexpr uint32_t kPasswordResultEvent = 256;
constexpr uint32_t kExpirationMark = 5;

void Notice(CEventContext& c, uint32_t value = 0) { c.batch.m_Notices.emplace_back(c.code, value); }

}  // namespace

void ReadSupervisor(CEventContext& c) {
    uint8_t value = 0;
    if (!c.stream.ReadByte(value)) c.Fail("RQ_MAIN R_SUPERVISOR: return incorrect buffer");
    c.host.Cache().Write([&](CacheStores& s) { s.session.loginFlag1 = value; });
    Notice(c);
}

void ReadPipeStatus(CEventContext& c) {
    uint32_t value = 0;
    if (!c.stream.Read(value)) c.Fail("RQ_MAIN R_PIPESTATUS: return incorrect buffer");
    c.host.Cache().Write([&](CacheStores& s) { s.session.serverRights = value; });
    Notice(c);
}

void ReadOvernight(CEventContext& c) {
    uint8_t value = 0;
    if (!c.stream.ReadByte(value)) c.Fail("RQ_MAIN R_OVERNIGHT: return incorrect buffer");
    c.host.Cache().Write([&](CacheStores& s) { s.session.loginFlag3 = value; });
    Notice(c);
}

void ReadPasswordResult(CEventContext& c) {
    uint8_t result = 0;
    if (!c.stream.ReadByte(result)) c.Fail("RQ_MAIN R_PWD_RESULT: return incorrect buffer");
    Notice(c, result);
    // Only a wrapper that holds more than the result carries the text.
    if (!c.stream.InBlock(true)) return;
    std::array<char, kPasswordTextMax + 1> text{};
    if (!c.stream.ReadString(kPasswordTextMax, text.data())) c.Fail("RQ_MAIN R_PWD_RESULT 2 return incorrect buffer");
    c.host.Cache().Write(
        [&](CacheStores& s) { return s.events.PutPasswordResultEvent(result, text.data(), kPasswordResultEvent); });
}

void ReadOptionExpiration(CEventContext& c) {
    uint32_t client = 0;
    if (!c.stream.Read(client)) c.Fail("RQ_MAIN R_OPT_EXPIRATION: return incorrect buffer");
    Notice(c, client);
    c.batch.MarkClientMarket(client, kExpirationMark);
}

void ReadServerDate(CEventContext& c) {
    constexpr const char* kFailed = "R_DATE processing failed";
    try {
        int64_t date = 0;
        if (!c.stream.ReadPacked32Opt(date)) {
            c.host.LogLine() << "R_DATE: incorrect buffer";
            c.host.DumpTrace();
            throw std::runtime_error("R_DATE: incorrect buffer");
        }
        LastServerTime.store(date, std::memory_order_relaxed);
        // The session's date is the local one of this moment: the day a time of
        // day without a date belongs to.
        const int64_t now = CurrentTimeAdjusted();
        c.host.Session().sessionDate = PackedDateOf(LocalTimeRoundTrip(now).value_or(now));
    } catch (const std::exception&) {
        c.Fail(kFailed);
    }
}

void ReadCurrencyRate(CEventContext& c) {
    std::array<int32_t, 2> pair{};
    if (!c.stream.ReadPacked32(pair[0]) || !c.stream.ReadPacked32(pair[1]))
        c.Fail("RQ_MAIN R_CURRENCY_RATE: return incorrect buffer");
    c.host.Session().currencyRatePair = pair;
    Notice(c);
}

void ReadServerDelay(CEventContext& c) {
    uint32_t delay = 0;
    if (!c.stream.Read(delay)) c.Fail("RQ_MAIN R_DELAY: return incorrect buffer");
    c.host.Session().serverDelay = delay;
}

void ReadFortsSession(CEventContext& c) {
    uint32_t number = 0;
    if (!c.stream.Read(number)) {
        // The one small event whose loss does not end the poll.
        c.host.LogLine() << "R_FORTS_SESSION: incorrect buffer";
        c.host.DumpTrace();
        return;
    }
    // A new session drops the empty derivatives positions of the last one.
    c.host.Cache().Write([&](CacheStores& s) { return SetFortsSession(s, number); });
}

}  // namespace qxa
