#pragma once
// Small helpers of the automation interface: a key matched by either of two
// codes, and a list of ids made sorted and unique.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qxa::automation {

// A record named by two bytes (market and kind) and by either of two codes.
struct CodeKey {
    std::array<uint8_t, 2> bytes{};
    std::string first;   // a code; empty when not given
    std::string second;  // another code, tried when the first does not match
};

// The bytes agree, and the first codes are equal (the left one given) or,
// failing that, the second codes are (the left one given).
bool SameCodeKey(const CodeKey& left, const CodeKey& right);

// Every id goes through the set: the list ends ascending without duplicates
// (and the set holds what it held too).
void SortUniqueIds(std::vector<uint16_t>& ids, std::set<uint16_t>& set);

}  // namespace qxa::automation
