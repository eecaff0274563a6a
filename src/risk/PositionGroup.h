#pragma once
// One combination of a client's holdings (a strategy of option legs and their
// underlying): its member securities with signed ratios, how many times it is
// applied, its requirement and the value of its legs.
#include <cstdint>
#include <vector>

namespace qxa {

class CSecurity;

struct PositionGroupMember {
    const CSecurity* security = nullptr;  // the cache's record; only while the cache's lock is held
    int32_t ratio = 0;                    // signed quantity of the security per combination

    PositionGroupMember() = default;
    PositionGroupMember(const CSecurity* s, int32_t r) : security(s), ratio(r) {}
};

struct PositionGroup {
    uint32_t Kind = 0;        // the combination kind (strategy type)
    uint32_t Count = 0;       // how many times the combination is applied
    uint32_t Number = 0;      // from 1 within its kind
    uint64_t BaseAmount = 0;  // the requirement
    uint64_t SumAmount = 0;   // the legs' value
    std::vector<PositionGroupMember> Members;

    PositionGroup() = default;
    PositionGroup(uint32_t kind, uint64_t baseAmount, uint64_t sumAmount, uint32_t count, uint32_t number);

    void AddMember(const PositionGroupMember& member) { Members.push_back(member); }
    void Reset() { *this = PositionGroup{}; }
    // The saving that orders the groups, largest first.
    int64_t Saving() const { return static_cast<int64_t>(SumAmount - BaseAmount); }
};

}  // namespace qxa
