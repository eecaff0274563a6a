// Event 1, R_MSG: a text message of the server, kept in the cache's message
// list; the batch carries its position there.
#include <array>
#include <utility>

#include "cache/stores/TSCache.h"
#include "common/Calendar.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/PackedDate.h"
#include "model/ServerMessage.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/MessageEvent.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr int32_t kDaySeconds = 86400;
constexpr uint32_t kMaxSender = 20;
constexpr uint32_t kMaxText = 1024;
constexpr int64_t kLastPackedYear = 2000 + 127;

}  // namespace

uint16_t PackedDateOf(int64_t wallTime) {
    // A wall time counts the server's own clock as if it were UTC: its UTC
    // calendar is the server's calendar, whatever the machine's zone.
    const calendar::Civil day = calendar::CivilFromSeconds(wallTime);
    if (day.year < 2000 || day.year > kLastPackedYear) return 0;
    return PackDate(static_cast<uint32_t>(day.year - 2000), static_cast<uint32_t>(day.month),
                    static_cast<uint32_t>(day.day));
}

CMessageMoment MessageMoment(int32_t wireTime, uint16_t sessionDate) {
    const int32_t time = wireTime % kDaySeconds;
    const int32_t dayStart = wireTime - time;
    if (dayStart == 0) return CMessageMoment{sessionDate, time};
    return CMessageMoment{PackedDateOf(dayStart), time};
}

void ReadServerMessage(CEventContext& c) {
    CServerMessage message;
    // Not cleared: each is read whole, its zero included, or the event fails.
    std::array<char, kMaxSender + 1> from;
    std::array<char, kMaxText + 1> text;
    int32_t time = 0;
    if (!c.stream.ReadByte(message.flags) || !c.stream.ReadString(kMaxSender, from.data()) ||
        !c.stream.ReadPacked32(time) || !c.stream.ReadString(kMaxText, text.data()))
        c.Fail("RQ_MAIN R_MSG: return incorrect buffer");
    SetFixedChars(message.from, from.data());
    message.text.assign(text.data());
    const CMessageMoment moment = MessageMoment(time, c.host.Session().sessionDate);
    message.date = moment.date;
    message.time = moment.time;
    const int32_t index =
        c.host.Cache().Write([&](CacheStores& s) { return s.messages.AddMessage(std::move(message)); });
    c.batch.m_Messages.push_back(static_cast<uint32_t>(index));
}

}  // namespace qxa
