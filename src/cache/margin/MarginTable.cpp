/*
 * Keeps one margin record per client and values positions on copies, so the stored records hold
 * the dealings as they were fed in. The setters write only the figures their mask or name selects.
 * GetClientRecord counts a reader for each copy it hands out, to be paired with
 * ReleaseClientRecord; the totals in that copy still wait for CalcTotals.
 */
#include "cache/margin/MarginTable.h"

#include "cache/stores/CacheStores.h"

namespace qxa {

std::size_t CMarginTable::AddClient(uint32_t clientId) {
    // An existing record is kept as it is; the result is the number of clients, not whether one
    // was added.
    m_records.try_emplace(clientId);
    return m_records.size();
}

bool CMarginTable::RemoveClient(uint32_t clientId) {
    const auto it = m_records.find(clientId);
    if (it == m_records.end()) return false;
    // Takes one reader off and erases at 0: with two readers counted the record stays, and the
    // result is still true.
    if (it->second.readers.Release() == 0) m_records.erase(it);
    return true;
}

bool CMarginTable::ReleaseClientRecord(uint32_t clientId) const {
    const CMarginRecord* record = Find(clientId);
    if (!record) return false;
    record->readers.Release();
    return true;
}

const CMarginRecord* CMarginTable::Find(uint32_t clientId) const {
    auto it = m_records.find(clientId);
    return it != m_records.end() ? &it->second : nullptr;
}

bool CMarginTable::SetMoney(uint32_t clientId, uint8_t mask, int64_t openingMoney, int64_t commission, int64_t bought,
                            int64_t sold, bool create) {
    // Checked first because operator[] below would insert an empty record for an unknown client.
    if (!create && !Find(clientId)) return false;
    CMarginRecord& record = m_records[clientId];
    if (mask & kMarginOpeningMoney) record.openingMoney = openingMoney;
    if (mask & kMarginCommission) record.moneyCommission = commission;
    if (mask & kMarginMoneyBought) record.moneyBought = bought;
    if (mask & kMarginMoneySold) record.moneySold = sold;
    return true;
}

bool CMarginTable::SetCategoryMoney(uint32_t clientId, int64_t value, bool create) {
    if (!create && !Find(clientId)) return false;
    m_records[clientId].categoryMoney = value;
    return true;
}

bool CMarginTable::SetCategoryFigure(uint32_t clientId, int64_t value, bool create) {
    if (!create && !Find(clientId)) return false;
    m_records[clientId].categorySoldValue = value;
    return true;
}

bool CMarginTable::SetPosition(uint32_t clientId, uint16_t secId, uint8_t mask, int64_t opening, int64_t commission,
                               int64_t register7, bool create) {
    if (!create && !Find(clientId)) return false;
    return m_records[clientId].SetPosition(secId, mask, opening, commission, register7);
}

std::optional<CMarginRecord> CMarginTable::GetClientRecord(const CacheStores& stores, uint32_t clientId,
                                                           const MarginRiskFn& risk) const {
    const CMarginRecord* record = Find(clientId);
    if (!record) return std::nullopt;
    // Counted before the copy is made, so the copy's own count includes this reader.
    record->readers.Add();
    CMarginRecord copy = *record;
    for (auto& [secId, position] : copy.positions) RefreshPosition(position, stores, clientId, secId, risk);
    return copy;
}

bool CMarginTable::SumVariationMargin(const CacheStores& stores, uint32_t clientId, const MarginRiskFn& risk,
                                      double& sum) const {
    const CMarginRecord* record = Find(clientId);
    if (!record) return false;
    for (const auto& [secId, position] : record->positions) {
        const CSecurity* security = stores.securities.Get(secId);
        // Skipped positions add nothing and do not turn the result false.
        if (!security || !stores.session.HasServerFlagLetter(security->m_classLetter)) continue;
        CMarginPosition copy = position;
        RefreshPosition(copy, stores, clientId, secId, risk);
        // Adds to what the caller passed in, so the caller sets the starting value; an unknown
        // client leaves it untouched.
        sum += copy.openingVariation + copy.tradingVariation;
    }
    return true;
}

}  // namespace qxa
