/*
 * Fetches margin positions, for a list or for one security, and a client's portfolio figures. Each
 * request holds the session's lock from sending until its reply has been read, because the readers
 * work on the session's stream. For a single position, the security's market in the cache selects
 * the reply's layout before anything is sent.
 */
#include "tradeclient/requests/MarginPosRequests.h"

#include "cache/stores/TSCache.h"
#include "tradeclient/session/RequestExchange.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// An empty reply is an answer: there is no position.
constexpr RequestRule kMarginRule{kGateSession | kGateReferenceData, OnRequestError::EndSession, 0};
constexpr RequestRule kFondRule{kGateSession | kGateReferenceData, OnRequestError::EndSession, 0};
constexpr const char* kMarginBroken = "MarginPosRequest return incorrect buffer";

// Appends, so calls in reply order build one list across the groups.
bool ReadFigures(CSocketStream& s, CMarginPosRecord& r, int n) {
    for (int i = 0; i < n; ++i) {
        int64_t v = 0;
        if (!s.ReadPacked64(v)) return false;
        r.figures.push_back(v);
    }
    return true;
}

bool ReadWords(CSocketStream& s, CMarginPosRecord& r, int n) {
    for (int i = 0; i < n; ++i) {
        uint16_t v = 0;
        if (!s.ReadWord(v)) return false;
        r.words.push_back(v);
    }
    return true;
}

}  // namespace

// Figures and words alternate in the reply but are gathered in separate lists. A stock record has
// 6 figures and 7 words, and 7 more figures when the byte is not zero, 13 in all. A derivatives
// record has 1 word and 4 figures, or 15 with the 11 more.
bool ReadMarginPosReply(CSocketStream& s, CMarginPosRecord& r) {
    if (r.form == CMarginPosRecord::Form::Stock)
        return ReadFigures(s, r, 2) && ReadWords(s, r, 3) && ReadFigures(s, r, 4) && ReadWords(s, r, 4) &&
               s.ReadByte(r.more) && (r.more == 0 || ReadFigures(s, r, 7));
    return ReadWords(s, r, 1) && ReadFigures(s, r, 4) && s.ReadByte(r.more) && (r.more == 0 || ReadFigures(s, r, 11));
}

std::vector<MarginPosListEntry> MarginPosRequestList(CTSClient& session, std::vector<MarginPosListEntry> list,
                                                     uint32_t clientId, int16_t flag) {
    CWriteGuard guard(session.GetLock());
    const int32_t result = RunExchange(session, kMarginRule, RQ_MARGIN_POS_LIST, "RQ_MARGIN_POS_LIST",
                                       "RQ_MARGIN_POS_LIST write failed", [&](CSocketStream& s) {
                                           if (!s.Write(clientId) || !s.WriteByte(flag != 0 ? 1 : 0)) return false;
                                           for (const MarginPosListEntry& e : list)
                                               if (!s.WriteWord(e.secid)) return false;
                                           return true;
                                       });
    // Without a reply body the list goes back as it was passed in.
    if (result < 1) return list;
    CSocketStream& s = session.Stream();
    // The reply names no securities: the figures belong to the entries by position, so the list
    // must keep the order in which it was sent.
    for (MarginPosListEntry& e : list) {
        // A reply cut short throws. The list is a copy, so the caller's own entries stay
        // unchanged.
        for (int64_t& v : e.figures)
            NeedReply(session, s.ReadPacked64(v), "MarginPosRequestList return incorrect buffer");
    }
    return list;
}

std::optional<CMarginPosRecord> MarginPosRequest(CTSClient& session, uint16_t secid, uint32_t clientId, int16_t flag) {
    CWriteGuard guard(session.GetLock());
    // Only the market is taken out of the cache, so no pointer to the security is held during the
    // exchange.
    const std::optional<uint8_t> market = session.GetCache().Read([&](const CacheStores& s) -> std::optional<uint8_t> {
        const CSecurity* security = s.securities.Get(secid);
        if (!security) return std::nullopt;
        return security->m_byMarket;
    });
    if (!market) return std::nullopt;
    CMarginPosRecord record;
    // The form must be set before the reply is read, since the reader chooses its layout by it.
    // Other markets give no result and send nothing.
    if (IsSecuritiesMarket(*market) || *market == 15)
        record.form = CMarginPosRecord::Form::Stock;
    else if (*market == 4 || *market == 5)
        record.form = CMarginPosRecord::Form::Derivatives;
    else
        return std::nullopt;
    const int32_t result = RunExchange(
        session, kMarginRule, RQ_MARGIN_POS, "RQ_MARGIN_POS", "RQ_MARGIN_POS write failed",
        [&](CSocketStream& s) { return s.Write(clientId) && s.WriteWord(secid) && s.WriteByte(flag != 0); });
    // No position gives an empty result, the same as an unknown security or an unsupported market.
    if (result < 1) return std::nullopt;
    NeedReply(session, ReadMarginPosReply(session.Stream(), record), kMarginBroken);
    return record;
}

bool FondPortfolioRequest(CTSClient& session, CFondPortfolio& record) {
    CWriteGuard guard(session.GetLock());
    RunExchange(session, kFondRule, RQ_FOND_PORTFOLIO, "RQ_FOND_PORTFOLIO", "RQ_FOND_PORTFOLIO send failed",
                [&](CSocketStream& s) { return s.Write(record.clientId); });
    CSocketStream& s = session.Stream();
    // Read into a copy that keeps the client id; the caller's record is replaced only when each
    // field has been read.
    CFondPortfolio read = record;
    auto& w = read.words;
    // The words do not come in index order: the third one read goes to index 1 and the second to
    // index 2. Sorting these calls by index would swap the two values.
    const bool ok = s.ReadPacked64(read.figures[0]) && s.ReadPacked64(read.figures[1]) && s.ReadWord(w[0]) &&
                    s.ReadWord(w[2]) && s.ReadWord(w[1]) && s.ReadWord(w[3]) && s.ReadWord(w[4]) && s.ReadWord(w[5]) &&
                    s.ReadWord(w[6]);
    NeedReply(session, ok, "RQ_FOND_PORTFOLIO incorrect server response");
    record = read;
    return true;
}

}  // namespace qxa
