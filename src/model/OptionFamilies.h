#pragma once
// The option families the server announces: the series records of each family
// and whether the server has named the family's list complete.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "common/RWLock.h"
#include "platform/ThreadSafety.h"

namespace qxa {

// One member of a family.
struct CFamilyRecord {
    static constexpr std::size_t kCodeMax = 6;
    static constexpr std::size_t kTextMax = 512;

    std::array<char, kCodeMax + 1> code{};
    uint32_t first = 0;
    int32_t second = 0;
    uint8_t flag = 0;
    std::string text;
};

// Series order: by code text, then the first number, then the second; records
// equal in all three are one member.
struct CFamilyRecordLess {
    bool operator()(const CFamilyRecord& a, const CFamilyRecord& b) const;
};

struct COptionFamily {
    std::set<CFamilyRecord, CFamilyRecordLess> series;
    uint8_t complete = 0;
    std::string text;  // given with the end of the family list, at most 512 characters
};

class COptionFamilies {
public:
    // Adds the record unless the family holds an equal one (the first stays).
    void PutRecord(uint16_t familyId, const CFamilyRecord& record);
    void SetComplete(uint16_t familyId, std::string_view text);
    // A copy of the family; false when it is not known.
    bool Get(uint16_t familyId, COptionFamily& out) const;
    void Remove(uint16_t familyId);
    void Clear();

private:
    // A leaf lock: taken after the cache's lock when the cache calls in, and
    // nothing else is taken while it is held.
    mutable CRWLock m_lock;
    std::map<uint16_t, COptionFamily> m_families QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa
