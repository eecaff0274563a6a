#pragma once
// What the test server answers RQ_INQUIRE_UT (152) with: for the template id
// and the offset asked, one piece of the template's compressed document with
// the header every piece carries (kind, text length, compressed length, piece
// length). A template it does not hold gets zero lengths. Changes of a
// template go out with a later poll of the main data request as event 105.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/Connection.h"
#include "testserver/EventEncoders.h"
#include "testserver/RiskTemplates.h"

namespace qxa {

class CSocketStream;

namespace testserver {

// One RQ_INQUIRE_UT as it came.
struct TemplateRequest {
    uint8_t id = 0;
    int32_t offset = 0;
    bool operator==(const TemplateRequest&) const = default;
};

class TemplateService {
public:
    // The market file's templates, piece size and scripted changes; the polls
    // of the script count from here, and changes a test made wait no more.
    void SetMarket(const RiskTemplatesModel& model);
    // Compressed bytes a reply carries at most (1 to kMaxTemplatePiece).
    void SetPieceSize(uint32_t size);
    // Held from now on, without an announcement (a template of the same id is replaced).
    void SetTemplate(const TemplateDocument& document);
    // Pieces cut from bytes made by hand, with the header values given.
    void SetWire(uint8_t id, const TemplateWire& wire);
    // The template is replaced when the next poll after a snapshot is answered,
    // and that reply announces the change (event 105). Id 255 is refused
    // (std::invalid_argument): it ends the announcement's list.
    void Change(const TemplateDocument& document);
    // What the pieces of the template carry now (none: an empty wire).
    TemplateWire Wire(uint8_t id) const;
    std::vector<TemplateRequest> Requests() const;

    void OnInquire(Connection& c, CSocketStream& in, CSocketStream& out, ReplyOptions& o);
    // Asked at every poll after a snapshot: the announcement of the changes
    // that are due, when it fits in `room` bytes (else it waits for a later poll).
    EventBytes TakeEvents(uint32_t room);

private:
    struct Pending {
        TemplateDocument document;
        uint32_t atPoll = 0;  // replaced at this poll of the count
    };

    mutable platform::Mutex m_lock;
    uint32_t m_pieceSize QXA_GUARDED_BY(m_lock) = kDefaultTemplatePiece;
    std::map<uint8_t, TemplateWire> m_wires QXA_GUARDED_BY(m_lock);
    std::vector<Pending> m_pending QXA_GUARDED_BY(m_lock);  // in the order they were made
    std::vector<uint8_t> m_due QXA_GUARDED_BY(m_lock);      // replaced, not yet announced
    uint32_t m_polls QXA_GUARDED_BY(m_lock) = 0;
    std::vector<TemplateRequest> m_requests QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
