// Events 86 and 87, R_SEC_VERIFY and R_SEC_INIT: the server's answer to a
// security check. The message holds two languages split by a line feed; the
// record keeps the one of the process's language.
#include <array>
#include <string>
#include <string_view>

#include "cache/stores/TSCache.h"
#include "common/ProcessSwitches.h"
#include "model/FixedChars.h"
#include "model/SecInitRecord.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/SecInitEvent.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint8_t kSecInit = 87;
constexpr uint8_t kRequestVerify = 109;
constexpr uint8_t kRequestInit = 110;

template <std::size_t N>
bool ReadText(CSocketStream& s, std::array<char, N>& to) {
    return s.ReadString(N - 1, to.data());
}

void KeepLanguage(std::array<char, 513>& message, bool english) {
    const std::string_view text = FixedCharsView(message);
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) return;
    // A copy: the view is of the array being rewritten.
    const std::string kept(english ? text.substr(feed + 1) : text.substr(0, feed));
    SetFixedChars(message, kept);
}

}  // namespace

void ReadSecInitEvent(CEventContext& c) {
    CSecInitRecord record;
    record.requestKind = c.code == kSecInit ? kRequestInit : kRequestVerify;
    uint8_t first = 0;
    uint8_t last = 0;
    if (!c.stream.ReadByte(first) || !ReadText(c.stream, record.code1) || !ReadText(c.stream, record.code2) ||
        !ReadText(c.stream, record.text3) || !ReadText(c.stream, record.text4) ||
        !ReadText(c.stream, record.longText) || !c.stream.ReadByte(last))
        c.Fail(c.code == kSecInit ? "R_SEC_INIT read failed" : "R_SEC_VERIFY read failed");
    record.kindChar = static_cast<char>(first);
    record.lastChar = static_cast<char>(last);
    KeepLanguage(record.longText, LanguageSwitch.load(std::memory_order_relaxed) != 0);
    c.host.Cache().Write([&](CacheStores& s) { return s.securities.PutSecInitRecord(record, 0); });
    c.batch.m_SecInitVerify.push_back(record);
}

}  // namespace qxa
