#pragma once
// The messages message: the server's text messages of a batch.
//   <messages><message><date>..</date><urgent>Y|N</urgent><from>..</from>
//   <text><![CDATA[..]]></text></message>...</messages>
// The sender is escaped and the text is a CDATA section that any text keeps whole
// (see CDataText.h), so every message parses whatever the server sent.
#include <cstdint>
#include <string>
#include <vector>

#include "model/ServerMessage.h"
#include "output/MomentDigits.h"

namespace qxa {

class CTSCache;

// The moment the message shows, in seconds: its date (the server's day) and time
// of day, or the time of day alone when the record has no valid date; with
// utc_time on, less the server's zone offset (a time of day alone stays within
// the day). Computed in 64 bits, so no time near midnight or far date wraps.
int64_t ServerMessageMoment(const CServerMessage& message, bool utcTime, const CTSCache& cache);

// The bytes of one <message> element besides its sender and text, or about: room
// to reserve for a list of them.
inline constexpr size_t kServerMessageMarkup = 112;

// One <message> element; the date text is DateTimeText's ("5/03/2024 9:05:07",
// or "9:05:07" for a moment of today or a time of day alone).
void AppendServerMessageXml(std::string& out, const CServerMessage& message, bool utcTime, const CTSCache& cache,
                            const CLocalToday& today);

// <messages>...</messages> of the messages in order, empty without messages.
std::string WriteServerMessagesXml(const std::vector<CServerMessage>& messages, bool utcTime, const CTSCache& cache);

}  // namespace qxa
