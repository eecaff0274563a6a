/*
 * Answers requests for security details from bytes prepared in advance. Setting a spec encodes it
 * at once and stores the result under its id; a request then only copies stored bytes into the
 * reply. The stored specs and the log of requests share one lock, so setters and handlers may run
 * on different threads.
 */
#include "testserver/SpecService.h"

#include <memory>

#include "transport/SocketStream.h"

namespace qxa {

namespace testserver {

std::vector<uint8_t> EncodeSecSpec(const SecSpec& spec) {
    auto stream = std::make_unique<CSocketStream>();
    CSocketStream& s = *stream;
    s.Reset(true);
    // A zero or empty field counts as not set and gets no bit. A spec with only fullName and
    // expiryDate has mask 1 + 256 = 257, followed by those two fields in rising bit order.
    uint64_t mask = 0;
    if (!spec.fullName.empty()) mask |= uint64_t{1} << 0;
    if (spec.faceValue != 0) mask |= uint64_t{1} << 3;
    if (spec.expiryDate != 0) mask |= uint64_t{1} << 8;
    if (!spec.isin.empty()) mask |= uint64_t{1} << 36;
    if (!spec.regNumber.empty()) mask |= uint64_t{1} << 37;
    if (spec.buyBackPrice != 0) mask |= uint64_t{1} << 38;
    if (spec.buyBackDate != 0) mask |= uint64_t{1} << 39;
    s.WritePacked64(int64_t(mask));
    if (mask & (uint64_t{1} << 0)) s.WriteString(75, spec.fullName.c_str());
    if (mask & (uint64_t{1} << 3)) s.WritePacked64(spec.faceValue);
    if (mask & (uint64_t{1} << 8)) s.WritePacked32(spec.expiryDate);
    if (mask & (uint64_t{1} << 36)) s.WriteString(12, spec.isin.c_str());
    if (mask & (uint64_t{1} << 37)) s.WriteString(20, spec.regNumber.c_str());
    if (mask & (uint64_t{1} << 38)) s.WritePacked32(spec.buyBackPrice);
    if (mask & (uint64_t{1} << 39)) s.WritePacked32(spec.buyBackDate);
    const uint32_t n = s.GetCursor() - CSocketStream::kBodyStart;
    return std::vector<uint8_t>(s.Body(), s.Body() + n);
}

void SpecService::SetSpec(uint16_t secid, const SecSpec& spec) {
    platform::MutexLock g(m_lock);
    m_specs[secid] = EncodeSecSpec(spec);
}

void SpecService::SetSpecs(std::map<uint16_t, SecSpec> specs) {
    platform::MutexLock g(m_lock);
    // The new set replaces the old one whole; ids absent from it are no longer answered.
    m_specs.clear();
    for (const auto& [id, spec] : specs) m_specs[id] = EncodeSecSpec(spec);
}

std::vector<std::vector<uint16_t>> SpecService::Requests() const {
    platform::MutexLock g(m_lock);
    return m_requests;
}

void SpecService::OnSpec(Connection&, CSocketStream& in, CSocketStream& out, ReplyOptions&) {
    std::vector<uint16_t> ids;
    uint16_t id = 0;
    while (in.GetDataEnd() - in.GetCursor() >= 2 && in.ReadWord(id)) ids.push_back(id);
    platform::MutexLock g(m_lock);
    // Logged before the lookup, so requests with unknown ids or none at all are recorded too.
    m_requests.push_back(ids);
    for (const uint16_t asked : ids) {
        const auto it = m_specs.find(asked);
        // An unknown id is left out without a sign. Asked for 7 and 9 while holding only 9, the
        // reply is 9, its bytes and 65535. An id asked twice is answered twice.
        if (it == m_specs.end()) continue;
        out.WriteWord(asked);
        out.WriteBytes(uint32_t(it->second.size()), it->second.data(), false);
    }
    out.WriteWord(65535);
}

}  // namespace testserver

}  // namespace qxa
