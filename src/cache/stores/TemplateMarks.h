#pragma once
// Which risk templates the server said have changed since they were fetched:
// a stale template is fetched again by the template inquiry at the end of the
// poll. Marking never removes a template. No lock of its own: the cache holds
// it under its lock.
#include <bitset>
#include <cstdint>
#include <vector>

namespace qxa {

class CTemplateMarks {
public:
    // Marks one template stale.
    void RemoveTemplate(uint8_t templateId);
    // Marks every template stale.
    void RemoveAllTemplates();
    bool IsStale(uint8_t templateId) const;
    // The marked ids in ascending order; the marks are cleared.
    std::vector<uint8_t> TakeStale();
    void Clear();

private:
    std::bitset<256> m_stale;
};

}  // namespace qxa
