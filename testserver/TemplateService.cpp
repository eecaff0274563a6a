#include "testserver/TemplateService.h"

#include <algorithm>
#include <stdexcept>

#include "testserver/AccountEvents.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

void TemplateService::SetMarket(const RiskTemplatesModel& model) {
    // Compressed before the lock is taken: the wires are the service's alone.
    std::map<uint8_t, TemplateWire> wires;
    for (const TemplateDocument& d : model.templates) wires[d.id] = CompressTemplate(d);
    platform::MutexLock g(m_lock);
    m_pieceSize = std::clamp<uint32_t>(model.pieceSize, 1, kMaxTemplatePiece);
    m_wires = std::move(wires);
    m_pending.clear();
    m_due.clear();
    m_polls = 0;
    for (const TemplateChange& change : model.changes) m_pending.push_back({change.document, change.afterPolls});
}

void TemplateService::SetPieceSize(uint32_t size) {
    platform::MutexLock g(m_lock);
    m_pieceSize = std::clamp<uint32_t>(size, 1, kMaxTemplatePiece);
}

void TemplateService::SetTemplate(const TemplateDocument& document) {
    TemplateWire wire = CompressTemplate(document);
    platform::MutexLock g(m_lock);
    m_wires[document.id] = std::move(wire);
}

void TemplateService::SetWire(uint8_t id, const TemplateWire& wire) {
    platform::MutexLock g(m_lock);
    m_wires[id] = wire;
}

void TemplateService::Change(const TemplateDocument& document) {
    // 255 ends the announcement's list of ids.
    if (document.id == 255) throw std::invalid_argument("template id 255 cannot be announced");
    platform::MutexLock g(m_lock);
    m_pending.push_back({document, m_polls + 1});
}

TemplateWire TemplateService::Wire(uint8_t id) const {
    platform::MutexLock g(m_lock);
    const auto it = m_wires.find(id);
    return it == m_wires.end() ? TemplateWire{} : it->second;
}

std::vector<TemplateRequest> TemplateService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_requests;
}

void TemplateService::OnInquire(Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
    TemplateRequest request;
    // A body the server cannot read gets an empty reply.
    if (!in.ReadByte(request.id) || !in.ReadPacked32(request.offset)) return;
    platform::MutexLock g(m_lock);
    m_requests.push_back(request);
    const auto it = m_wires.find(request.id);
    if (it == m_wires.end()) {
        // Nothing to send: the client gives the template up on a zero length.
        out.WriteByte(0);
        out.WritePacked32(0);
        out.WritePacked32(0);
        out.WritePacked32(0);
        return;
    }
    const TemplateWire& wire = it->second;
    const size_t size = wire.bytes.size();
    // An offset outside what the pieces carry gets an empty piece.
    size_t piece = 0;
    if (request.offset >= 0 && static_cast<size_t>(request.offset) < size) {
        const size_t offset = static_cast<size_t>(request.offset);
        piece = std::min<size_t>(m_pieceSize, size - offset);
        // A stream longer than announced: the piece that reaches the announced
        // end carries the rest, so that it passes that end whatever the piece size.
        if (wire.compressedLength > 0 && offset + piece >= static_cast<size_t>(wire.compressedLength))
            piece = std::min<size_t>(size - offset, kMaxTemplatePiece);
    }
    out.WriteByte(request.offset == 0 ? wire.kind : wire.laterKind);
    out.WritePacked32(wire.textLength);
    out.WritePacked32(wire.compressedLength);
    out.WritePacked32(static_cast<int32_t>(piece));
    if (piece != 0) out.WriteBytes(static_cast<uint32_t>(piece), wire.bytes.data() + request.offset, false);
}

EventBytes TemplateService::TakeEvents(uint32_t room) {
    platform::MutexLock g(m_lock);
    ++m_polls;
    // In the order they were made: a later change of one id wins over an earlier one.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->atPoll > m_polls) {
            ++it;
            continue;
        }
        const uint8_t id = it->document.id;
        m_wires[id] = CompressTemplate(it->document);
        if (std::find(m_due.begin(), m_due.end(), id) == m_due.end()) m_due.push_back(id);
        it = m_pending.erase(it);
    }
    if (m_due.empty()) return {};
    EventBytes event = EncodeTemplateUpdate(m_due);
    if (event.size() > room) return {};
    m_due.clear();
    return event;
}

}  // namespace testserver

}  // namespace qxa
