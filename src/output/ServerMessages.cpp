#include "output/ServerMessages.h"

#include <optional>

#include "common/Calendar.h"
#include "common/XmlEscape.h"
#include "model/FixedChars.h"
#include "model/PackedDate.h"
#include "output/CDataText.h"
#include "output/OutputTime.h"

namespace qxa {

namespace {

constexpr int64_t kDay = 86400;

// The day start of the packed date, nothing for a date that names no day.
std::optional<int64_t> DayStart(uint16_t packed) {
    if (packed == 0) return std::nullopt;
    const CUnpackedDate d = UnpackDate(packed);
    const int64_t year = 2000 + int64_t{d.year};
    if (d.month < 1 || d.month > 12 || d.day < 1 || int(d.day) > calendar::DaysInMonth(year, int(d.month)))
        return std::nullopt;
    return calendar::DaysFromCivil(year, int(d.month), int(d.day)) * kDay;
}

}  // namespace

int64_t ServerMessageMoment(const CServerMessage& message, bool utcTime, const CTSCache& cache) {
    const std::optional<int64_t> day = DayStart(message.date);
    const int64_t wall = day.value_or(0) + message.time;
    // The zone offset as the shared conversion applies it, taken out to be applied in 64 bits.
    const uint32_t wall32 = static_cast<uint32_t>(wall);
    const int32_t offset = static_cast<int32_t>(wall32 - ToUtcTime(wall32, utcTime, cache));
    const int64_t shown = wall - offset;
    return day ? shown : calendar::FloorMod(shown, kDay);
}

void AppendServerMessageXml(std::string& out, const CServerMessage& message, bool utcTime, const CTSCache& cache,
                            const CLocalToday& today) {
    out += "<message><date>";
    AppendMessageDateText(out, ServerMessageMoment(message, utcTime, cache), today);
    out += "</date><urgent>";
    out += message.IsUrgent() ? "Y" : "N";
    out += "</urgent><from>";
    // Most senders' names hold nothing to escape: appended as they are, no copy between.
    if (const std::string_view from = FixedCharsView(message.from); NeedsXmlEscape(from))
        out += XmlEscape(from);
    else
        out += from;
    out += "</from><text>";
    AppendCData(out, message.text);
    out += "</text></message>";
}

std::string WriteServerMessagesXml(const std::vector<CServerMessage>& messages, bool utcTime, const CTSCache& cache) {
    if (messages.empty()) return {};
    const CLocalToday today = LocalToday();
    std::string out = "<messages>";
    for (const CServerMessage& message : messages) AppendServerMessageXml(out, message, utcTime, cache, today);
    return out + "</messages>";
}

}  // namespace qxa
