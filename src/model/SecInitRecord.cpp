/*
 * Copies an event's fields into a kept record and decides whether a later event belongs to it.
 * Copying leaves the owner alone, and the constructor sets it from its own argument.
 */
#include "model/SecInitRecord.h"

#include "model/FixedChars.h"

namespace qxa {

CSecInitRecord::CSecInitRecord(const CSecInitRecord* source, uint64_t ownerValue) {
    if (source) Assign(*source);
    owner = ownerValue;
}

void CSecInitRecord::Assign(const CSecInitRecord& source) {
    kindChar = source.kindChar;
    code1 = source.code1;
    code2 = source.code2;
    requestKind = source.requestKind;
    text3 = source.text3;
    text4 = source.text4;
    longText = source.longText;
    lastChar = source.lastChar;
    if (text3[0] != 0 || longText[0] != 0) state = kMarked;
}

bool CSecInitRecord::Matches(const CSecInitRecord& received) const {
    if (kindChar != received.kindChar || requestKind != received.requestKind) return false;
    const auto s1 = FixedCharsView(code1);
    const auto s2 = FixedCharsView(code2);
    const bool sameCode1 = s1 == FixedCharsView(received.code1);
    const bool sameCode2 = s2 == FixedCharsView(received.code2);
    // Wildcards count on the stored side only: stored "ABC" with "*" accepts a received "ABC" with
    // whatever second code.
    if (s2.empty() || s2 == "*") return sameCode1;
    if (s1.empty() || s1 == "*") return sameCode2;
    return sameCode1 && sameCode2;
}

}  // namespace qxa
