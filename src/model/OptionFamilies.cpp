/*
 * Keeps option families in a map by id behind one reader-writer lock: changes take the write
 * guard, lookups the read guard. Series records and the completion mark may come in either order,
 * since either call creates a family that is not there yet.
 */
#include "model/OptionFamilies.h"

#include <tuple>

#include "model/FixedChars.h"

namespace qxa {

bool CFamilyRecordLess::operator()(const CFamilyRecord& a, const CFamilyRecord& b) const {
    return std::make_tuple(FixedCharsView(a.code), a.first, a.second) <
           std::make_tuple(FixedCharsView(b.code), b.first, b.second);
}

void COptionFamilies::PutRecord(uint16_t familyId, const CFamilyRecord& record) {
    CWriteGuard guard(m_lock);
    // A record that differs only in flag or text counts as equal and is dropped.
    m_families[familyId].series.insert(record);
}

void COptionFamilies::SetComplete(uint16_t familyId, std::string_view text) {
    CWriteGuard guard(m_lock);
    COptionFamily& family = m_families[familyId];
    family.complete = 1;
    family.text = std::string(text.substr(0, CFamilyRecord::kTextMax));
}

bool COptionFamilies::Get(uint16_t familyId, COptionFamily& out) const {
    CReadGuard guard(m_lock);
    const auto found = m_families.find(familyId);
    if (found == m_families.end()) return false;
    // Copied under the guard, so the caller reads its copy without the lock.
    out = found->second;
    return true;
}

void COptionFamilies::Remove(uint16_t familyId) {
    CWriteGuard guard(m_lock);
    m_families.erase(familyId);
}

void COptionFamilies::Clear() {
    CWriteGuard guard(m_lock);
    m_families.clear();
}

}  // namespace qxa
