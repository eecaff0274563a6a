/*
 * Keeps one stale bit per template id, so marking an id twice counts once, and TakeStale hands
 * over the set and empties it.
 */
#include "cache/stores/TemplateMarks.h"

namespace qxa {

void CTemplateMarks::RemoveTemplate(uint8_t templateId) { m_stale.set(templateId); }

void CTemplateMarks::RemoveAllTemplates() { m_stale.set(); }

bool CTemplateMarks::IsStale(uint8_t templateId) const { return m_stale.test(templateId); }

std::vector<uint8_t> CTemplateMarks::TakeStale() {
    std::vector<uint8_t> ids;
    // An 8-bit counter would wrap after 255 and never reach 256.
    for (unsigned id = 0; id < m_stale.size(); ++id)
        if (m_stale.test(id)) ids.push_back(static_cast<uint8_t>(id));
    m_stale.reset();
    return ids;
}

void CTemplateMarks::Clear() { m_stale.reset(); }

}  // namespace qxa
