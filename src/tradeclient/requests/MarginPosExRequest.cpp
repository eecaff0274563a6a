/*
 * Sends one request for a client and a list of securities and reads the answer in two parts, first
 * the money and then the positions, from the stream the exchange leaves behind. Each read is
 * checked at once, so a broken reply throws and no partly filled result reaches the caller.
 */
#include "tradeclient/requests/MarginPosExRequest.h"

#include "cache/stores/TSCache.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// An empty reply is read, and fails on its money part.
constexpr RequestRule kMarginExRule{kGateSession | kGateReferenceData, OnRequestError::EndSession, 0};
// An id of 65535 in place of a security ends the positions early.
constexpr uint16_t kListEnd = 65535;

bool ReadPacked(CSocketStream& s, int64_t* figures, int n) {
    for (int i = 0; i < n; ++i)
        if (!s.ReadPacked64(figures[i])) return false;
    return true;
}

// Widens each word to 64 bits, so that words and packed figures can share one array.
bool ReadWords(CSocketStream& s, int64_t* figures, int n) {
    for (int i = 0; i < n; ++i) {
        uint16_t v = 0;
        if (!s.ReadWord(v)) return false;
        figures[i] = v;
    }
    return true;
}

// Packed x2, word, packed x4, words x5.
bool ReadMoney(CSocketStream& s, std::array<int64_t, 12>& m) {
    // Fills indexes 0-1, 2, 3-6 and 7-11, which makes the twelve in reply order.
    return ReadPacked(s, &m[0], 2) && ReadWords(s, &m[2], 1) && ReadPacked(s, &m[3], 4) && ReadWords(s, &m[7], 5);
}

}  // namespace

CMarginPosExReply MarginPosExRequest(CTSClient& session, const std::vector<uint16_t>& securities, uint32_t clientId,
                                     bool flag) {
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kMarginExRule, RQ_MARGIN_POS_EX, "RQ_MARGIN_POS_EX", "RQ_MARGIN_POS_EX write failed",
                [&](CSocketStream& s) -> const char* {
                    // The writer returns the label of the part that failed, or nullptr when the
                    // whole body was written.
                    if (!s.Write(clientId) || !s.WriteByte(flag ? 1 : 0)) return "RQ_MARGIN_POS_EX write failed";
                    for (const uint16_t id : securities)
                        if (!s.WriteWord(id)) return "RQ_MARGIN_POS_EX SecList write failed";
                    return nullptr;
                });
    CSocketStream& s = session.Stream();
    CMarginPosExReply reply;
    NeedReply(session, ReadMoney(s, reply.money), "RQ_MARGIN_POS_EX Depo read failed");
    // Stops at the number asked for without looking for an end id; with no securities asked for,
    // nothing is read after the money.
    while (reply.securities.size() < securities.size()) {
        MarginPosListEntry entry;
        NeedReply(session, s.ReadWord(entry.secid), "RQ_MARGIN_POS_EX security read failed");
        if (entry.secid == kListEnd) break;
        // The id is checked before its figures are read, so an unknown one is reported as such.
        const bool known =
            session.GetCache().Read([&](const CacheStores& c) { return c.securities.Get(entry.secid) != nullptr; });
        NeedReply(session, known, "RQ_MARGIN_POS_EX invalid security");
        NeedReply(session, ReadPacked(s, entry.figures.data(), 7), "RQ_MARGIN_POS_EX invalid security data");
        reply.securities.push_back(entry);
    }
    return reply;
}

}  // namespace qxa
