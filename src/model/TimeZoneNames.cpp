/*
 * GetName searches the table under the lock, releases it for the lookup and locks again to store,
 * so two threads missing the same zone may both ask.
 */
#include "model/TimeZoneNames.h"

#include <array>
#include <utility>

namespace qxa {

CTimeZoneNames::CTimeZoneNames(Lookup lookup) : m_lookup(std::move(lookup)) {}

bool CTimeZoneNames::GetName(const TimeZoneRecord* zone, std::string& name) {
    name.clear();
    const TimeZoneRecord key = zone ? *zone : TimeZoneRecord{};
    {
        platform::MutexLock lock(m_mutex);
        const auto found = m_names.find(key);
        if (found != m_names.end()) {
            name = found->second;
            return true;
        }
    }
    std::array<char, kNameMax + 1> text{};
    // Without a lookup, or when it fails, nothing is stored and `name` stays empty.
    if (!m_lookup || !m_lookup(key, text.data(), text.size())) return false;
    // Ends the text even if the lookup filled the whole buffer.
    text.back() = 0;
    platform::MutexLock lock(m_mutex);
    // Another thread may have stored it meanwhile; the first name stays.
    name = m_names.emplace(key, std::string(text.data())).first->second;
    return true;
}

void CTimeZoneNames::Clear() {
    platform::MutexLock lock(m_mutex);
    m_names.clear();
}

}  // namespace qxa
