/*
 * Keeps two maps in step: union records by id and an index from code to id. PutRecord is where
 * both change for a single union, while lookups by code read the index alone.
 */
#include "cache/stores/UnionStore.h"

namespace qxa {

std::optional<CUnionRecord> CUnionStore::PutRecord(uint32_t unionId, const CUnionRecord& record) {
    std::optional<CUnionRecord> old;
    const auto it = m_records.find(unionId);
    if (it != m_records.end()) {
        old = it->second;
        if (old->Code() != record.Code()) {
            const auto code = m_byCode.find(old->Code());
            // A later union may have taken the old code, and its index entry must survive. If
            // unions 1 and 2 were both stored with code A, A points to 2; giving 1 the code B then
            // leaves A on 2.
            if (code != m_byCode.end() && code->second == unionId) m_byCode.erase(code);
        }
    }
    m_records[unionId] = record;
    m_byCode[std::string(record.Code())] = unionId;
    return old;
}

std::optional<CUnionRecord> CUnionStore::GetUnionCategory(uint32_t unionId) const {
    const CUnionRecord* record = FindRecord(unionId);
    if (!record) return std::nullopt;
    return *record;
}

const CUnionRecord* CUnionStore::FindRecord(uint32_t unionId) const {
    const auto it = m_records.find(unionId);
    return it == m_records.end() ? nullptr : &it->second;
}

uint32_t CUnionStore::GetUnionByCode(std::string_view code) const {
    if (code.empty() || code.size() > kUnionCodeMax) return 0;
    const auto it = m_byCode.find(code);
    return it == m_byCode.end() ? 0 : it->second;
}

uint32_t CUnionStore::CountCategory(uint8_t category) const {
    uint32_t n = 0;
    for (const auto& [id, record] : m_records) n += record.category == category ? 1 : 0;
    return n;
}

void CUnionStore::Clear() {
    m_records.clear();
    m_byCode.clear();
    table.Clear();
}

}  // namespace qxa
