/*
 * Keeps one stale bit per template id, set on removal and cleared for all ids together.
 */
#include "cache/TemplateMarks.h"

namespace qxa {

void CTemplateMarks::RemoveTemplate(uint8_t templateId) { m_stale.set(templateId); }

void CTemplateMarks::RemoveAllTemplates() { m_stale.set(); }

bool CTemplateMarks::IsStale(uint8_t templateId) const { return m_stale.test(templateId); }

void CTemplateMarks::Clear() { m_stale.reset(); }

}  // namespace qxa
