// Events 10 to 14, 56, 67 and 78, each a security id and one attribute.
#include "tradeclient/events/SecurityAttributeEvents.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/EventTable.h"
#include "tradeclient/poll/ChangedClientMarks.h"
#include "tradeclient/poll/MainDataSink.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// The settlement code arrives with up to 13 characters; the security keeps 12.
constexpr uint32_t kSettleCodeSent = 13;
constexpr size_t kSettleCodeKept = 12;

// Builds the failure text from the event table's name for the current code, so the attributes can
// share one suffix.
void Fail(CEventContext& c, const char* suffix) {
    const std::string text = std::string(EventInfoOf(c.code).name) + suffix;
    c.Fail(text.c_str());
}

}  // namespace

// Attribute codes are the event codes themselves, so c.code both selects the layout and names the
// attribute to store. Each value is read in full before the cache is touched: a failed read leaves
// no change and no notice.
void ReadSecAttribute(CEventContext& c) {
    uint16_t secid = 0;
    if (!c.stream.ReadWord(secid)) {
        const std::string text = std::string("RQ_MAIN ") + EventInfoOf(c.code).name + ": return incorrect buffer";
        c.Fail(text.c_str());
    }
    // Stays 0 for the rate, the settlement code and the deposits, whose values do not fit a byte;
    // their notices say what changed but not the new value.
    uint8_t noticeValue = 0;
    switch (c.code) {
        case CSecurityStore::kAttrRate: {
            int32_t rate = 0;
            if (!c.stream.ReadPacked32(rate)) Fail(c, ": incorrect buffer");
            c.host.Cache().Write([&](CacheStores& s) {
                SetSecAttribute(s, secid, CSecurityStore::kAttrRate, static_cast<uint32_t>(rate));
            });
            break;
        }
        case CSecurityStore::kAttrCollateral:
        case CSecurityStore::kAttrObligation:
        case CSecurityStore::kAttrOnOff:
        case CSecurityStore::kAttrMarketPermit:
        case CSecurityStore::kAttrResident: {
            if (!c.stream.ReadByte(noticeValue)) Fail(c, ": incorrect buffer");
            // The client hears of the permit before the cache changes.
            if (c.code == CSecurityStore::kAttrMarketPermit) {
                // Without a sink the call is skipped and the permit is still stored below.
                if (IMainDataSink* sink = c.host.MainDataSink()) sink->SendMarketOrderPermit(secid, noticeValue != 0);
            }
            c.host.Cache().Write([&](CacheStores& s) { SetSecAttribute(s, secid, c.code, noticeValue); });
            break;
        }
        case CSecurityStore::kAttrDefSettleCode: {
            std::array<char, kSettleCodeSent + 1> text{};
            if (!c.stream.ReadString(kSettleCodeSent, text.data())) Fail(c, ": incorrect buffer");
            std::string_view code(text.data(), std::strlen(text.data()));
            if (code.size() > kSettleCodeKept) {
                // Logged before the cut, so the line shows the code as it was sent. A code of 13
                // characters loses its last one; one of 12 is stored unchanged and without a log
                // line.
                c.host.LogLine() << "R_SEC_DEFSETTLECODE: settlement code " << code << " of security " << secid
                                 << " kept as its first " << kSettleCodeKept << " characters";
                code = code.substr(0, kSettleCodeKept);
            }
            c.host.Cache().Write([&](CacheStores& s) {
                s.securities.SetSecAttributeWord(secid, CSecurityStore::kAttrDefSettleCode, code);
            });
            break;
        }
        case CSecurityStore::kAttrGo: {
            int64_t first = 0;
            int64_t second = 0;
            // Both deposits must arrive before either is stored, so the pair cannot be half
            // updated.
            if (!c.stream.ReadPacked64(first) || !c.stream.ReadPacked64(second)) Fail(c, ": incorrect buffer");
            c.host.Cache().Write(
                [&](CacheStores& s) { s.securities.SetSecurityGO(secid, CSecurityStore::kAttrGo, first, second); });
            break;
        }
        // Returns rather than breaks, so a code without a case adds no notice.
        default: return;  // registered for the codes above only
    }
    // The id takes the low 16 bits, the code the next 8 and the value the top 8: id 258, code 12
    // and value 1 give 0x010C0102. Each part is widened to uint32_t first, since a value of 128 or
    // more shifted by 24 would not fit a signed int.
    c.batch.m_SecNotices.push_back(uint32_t{secid} | uint32_t{c.code} << 16 | uint32_t{noticeValue} << 24);
    // New margin figures change what every client may hold.
    if (c.code == CSecurityStore::kAttrGo) {
        // Done after the deposits are stored, so the marks do not run ahead of the figures they
        // stand for. Without a marks object the step is skipped.
        if (IChangedClientMarks* marks = c.host.ChangedClientMarks()) marks->MarkPositionsChanged({});
    }
}

}  // namespace qxa
