#pragma once
// A security initialisation or verification record (R_SEC_INIT, R_SEC_VERIFY)
// as the cache keeps it: the event's fields, the owner that asked, and a mark
// for records that carry a text.
#include <array>
#include <cstdint>

namespace qxa {

struct CSecInitRecord {
    static constexpr uint8_t kMarked = 255;

    // The event's fields.
    char kindChar = 0;
    std::array<char, 13> code1{};      // at most 12 characters; "*" matches any
    std::array<char, 21> code2{};      // at most 20 characters; "*" matches any
    uint8_t requestKind = 0;           // not on the wire: 109 verify, 110 init
    std::array<char, 26> text3{};      // at most 25 characters
    std::array<char, 31> text4{};      // at most 30 characters
    std::array<char, 513> longText{};  // at most 512 characters, two languages split by a line feed
    char lastChar = 0;
    // Kept by the cache.
    uint64_t owner = 0;
    uint8_t state = 0;

    CSecInitRecord() = default;
    // A cleared record for the owner, with the event's fields of `source` when given.
    CSecInitRecord(const CSecInitRecord* source, uint64_t ownerValue);

    // Takes the event's fields of `source`; marks the record when its third
    // text or its long text is not empty (and otherwise leaves the mark).
    void Assign(const CSecInitRecord& source);
    // Whether `received` is the event for this stored record: the kind
    // characters and request kinds equal, then the codes, a stored code that is
    // empty or "*" letting the other code alone decide.
    bool Matches(const CSecInitRecord& received) const;
    bool IsMarked() const { return state == kMarked; }
};

}  // namespace qxa
