#pragma once
// One client's margin record: the money figures of its money position, one
// margin position per security, and the totals that CalcTotals fills on a
// copy (they stay 0 in the table's own record). A value with no lock.
#include <atomic>
#include <cstdint>
#include <map>

#include "cache/margin/MarginPosition.h"
#include "cache/margin/MarginServices.h"

namespace qxa {

struct CacheStores;

// The mask bits of the money figures (CMarginTable::SetMoney).
inline constexpr uint8_t kMarginOpeningMoney = 1;
inline constexpr uint8_t kMarginMoneyBought = 2;
inline constexpr uint8_t kMarginMoneySold = 4;
inline constexpr uint8_t kMarginCommission = 8;
// The mask bits of a security position's figures (CMarginTable::SetPosition).
inline constexpr uint8_t kMarginOpeningQuantity = 1;
inline constexpr uint8_t kMarginPositionCommission = 8;
inline constexpr uint8_t kMarginRegister7 = 16;

// How many readers took a valued copy of a record and have not released it.
// Readers count under the cache's shared lock, so the count is atomic; a copy
// of a record carries the count it had.
class CReaderCount {
public:
    // Not part of the record's value: records compare by their figures.
    friend bool operator==(const CReaderCount&, const CReaderCount&) { return true; }
    CReaderCount() = default;
    CReaderCount(const CReaderCount& other) : m_count(other.Get()) {}
    CReaderCount& operator=(const CReaderCount& other) {
        m_count.store(other.Get());
        return *this;
    }
    int32_t Get() const { return m_count.load(); }
    void Add() const { m_count.fetch_add(1); }
    // One less, never below 0; the count after.
    int32_t Release() const {
        int32_t now = m_count.load();
        while (now > 0 && !m_count.compare_exchange_weak(now, now - 1)) {
        }
        return now > 0 ? now - 1 : 0;
    }

private:
    mutable std::atomic<int32_t> m_count{0};
};

class CMarginRecord {
public:
    int64_t openingMoney = 0;
    int64_t moneyCommission = 0;
    std::map<uint16_t, CMarginPosition> positions;
    int64_t moneyBought = 0;
    int64_t moneySold = 0;
    // --- totals, filled on a copy ---
    double variationMargin = 0.0;
    double openingVariationTotal = 0.0;
    double tradingVariationTotal = 0.0;
    double requirementTotal = 0.0;
    double regTRequirement = 0.0;  // hundredths
    double reserveRequirementTotal = 0.0;
    int64_t grossPositionValue = 0;
    double classVariationMargin = 0.0;
    double classOpeningVariation = 0.0;
    double classTradingVariation = 0.0;
    int64_t averagePriceResult = 0;
    int64_t longPositionValue = 0;
    int64_t shortPositionValue = 0;
    int64_t categoryMoney = 0;
    int64_t categorySoldValue = 0;
    int64_t register7Value = 0;
    int64_t longOpeningValue = 0;
    int64_t shortOpeningValue = 0;
    CReaderCount readers;

    // Every figure 0 and no position.
    void Reset() { *this = CMarginRecord{}; }

    // The security's position changed by `change` on a copy (a zeroed one
    // when there is none): stored when `change` returns true and the copy is
    // not empty, erased when it is empty. What `change` returned.
    template <class Change>
    bool UpdatePosition(uint16_t secId, Change&& change) {
        auto it = positions.find(secId);
        CMarginPosition copy = it != positions.end() ? it->second : CMarginPosition{};
        if (!change(copy)) return false;
        if (copy.IsEmpty()) {
            if (it != positions.end()) positions.erase(it);
        } else if (it != positions.end()) {
            it->second = copy;
        } else {
            positions.emplace(secId, copy);
        }
        return true;
    }

    // The server's figures of the security position (see kMarginOpeningQuantity).
    bool SetPosition(uint16_t secId, uint8_t mask, int64_t opening, int64_t commission, int64_t register7);

    // Fills the totals and the RegT requirement of this copy from its valued
    // positions (CMarginTable::GetClientRecord); without stores only the
    // totals are set to 0. Positions whose security is not held count nothing.
    void CalcTotals(const CacheStores* stores, uint32_t clientId, const CMarginServices& services);

    friend bool operator==(const CMarginRecord&, const CMarginRecord&) = default;
};

}  // namespace qxa
