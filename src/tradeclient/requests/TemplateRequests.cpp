// RQ_INQUIRE_UT: one request per piece of a template's compressed document,
// asking from the offset received so far.
#include "tradeclient/requests/TemplateRequests.h"

#include <set>
#include <stdexcept>
#include <string>

#include "cache/stores/CacheStores.h"
#include "risk/RiskTemplateStore.h"
#include "tradeclient/requests/TemplatePieces.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// Reads one template's pieces. A delivery that cannot be used gives the
// template up into the store (logged with its cause); a failed exchange throws.
void FetchTemplate(CTSClient& session, uint8_t id, CRiskTemplateStore& store) QXA_REQUIRES(session.GetLock()) {
    CSocketStream& stream = session.Stream();
    CTemplatePieces pieces;
    for (;;) {
        stream.Reset(true);
        if (!stream.WriteByte(id) || !stream.WritePacked32(static_cast<int32_t>(pieces.Received())))
            session.Fail("InquireUTRequest : write failed.", true);
        stream.ResetWrite();
        if (session.ExecuteRequest(RQ_INQUIRE_UT, "RQ_INQUIRE_UT", kSessionTimeout) <= 0)
            session.Fail("InquireUrtRequest : Empty header.", true);
        CTemplatePieceHeader header;
        if (!stream.ReadByte(header.kind) || !stream.ReadPacked32(header.textLength) ||
            !stream.ReadPacked32(header.compressedLength) || !stream.ReadPacked32(header.pieceLength))
            session.Fail("InquireUTRequest : Read header failed.", true);
        if (pieces.Check(header) == CTemplatePieces::Step::kGivenUp) {
            store.PutDamaged(id, pieces.Cause());
            return;
        }
        const uint8_t* bytes = nullptr;
        const auto length = static_cast<uint32_t>(header.pieceLength);
        if (!stream.GetBytes(bytes, length)) session.Fail("InquireUTRequest : Read buffer failed.", true);
        const CTemplatePieces::Step step = pieces.Add(bytes, length);
        if (step == CTemplatePieces::Step::kGivenUp) {
            store.PutDamaged(id, pieces.Cause());
            return;
        }
        if (step == CTemplatePieces::Step::kComplete) break;
    }
    stream.Reset(true);
    const std::optional<std::string> text = pieces.Text();
    if (!text) {
        store.PutDamaged(id, pieces.Cause());
        return;
    }
    // The lookup takes the cache's lock for each instrument; the store's is not held.
    CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(*text, CacheSecurityLookup(session.GetCache()));
    if (!read.ok) {
        store.PutDamaged(id, read.error);
    } else if (!store.PutWithinBound(id, read.risk, text->size())) {
        store.PutDamaged(id, "the templates in all would exceed " + std::to_string(kMaxTemplatesTextBytes) +
                                 " bytes of text with its " + std::to_string(text->size()));
    }
}

}  // namespace

std::vector<uint8_t> SelectTemplates(const CCategoryTables& categories, const std::vector<uint8_t>& asked,
                                     const std::function<uint8_t(uint8_t id)>& flagByte) {
    const std::set<uint8_t> announced(asked.begin(), asked.end());
    std::set<uint8_t> wanted;
    for (const CCategoryMap* map : {&categories.unions, &categories.clients}) {
        for (const auto& [category, entry] : *map) {
            if (entry.count == 0 || category == 0 || entry.templateId == 0) continue;
            if (announced.count(entry.templateId) != 0 || flagByte(entry.templateId) != 0)
                wanted.insert(entry.templateId);
        }
    }
    return {wanted.begin(), wanted.end()};
}

void InquireUTRequest(CTSClient& session, std::vector<uint8_t>& list) {
    CRiskTemplateStore& store = session.Templates();
    // What the cache holds is copied under its lock; the store is asked after
    // its release, so the two locks are never held together.
    const auto [categories, changed] = session.GetCache().Write(
        [](CacheStores& s) { return std::make_pair(s.categories, s.templateMarks.TakeStale()); });
    for (const uint8_t id : changed) store.Remove(id);
    const std::vector<uint8_t> asked = std::move(list);
    list = SelectTemplates(categories, asked, [&](uint8_t id) { return store.GetFlagByte(id); });
    if (list.empty()) return;

    CWriteGuard guard(session.GetLock());
    try {
        for (const uint8_t id : list) FetchTemplate(session, id, store);
        store.RefreshFlagged();
    } catch (...) {
        session.LogLine() << "RQ_INQUIRE_URT failed";
        session.DumpTrace();
        throw std::runtime_error("RQ_INQUIRE_URT failed");
    }
}

}  // namespace qxa
