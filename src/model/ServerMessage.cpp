/*
 * Compares messages field by field; IsSame builds on IsSameText, so a change to the text test also
 * changes full equality, and senders are compared as FixedCharsView views.
 */
#include "model/ServerMessage.h"

#include <tuple>

#include "model/FixedChars.h"

namespace qxa {

bool CServerMessage::IsEarlier(const CServerMessage& a, const CServerMessage& b) {
    return std::tie(a.date, a.time) < std::tie(b.date, b.time);
}

bool CServerMessage::IsSameText(const CServerMessage& a, const CServerMessage& b) {
    return a.extra == b.extra && FixedCharsView(a.from) == FixedCharsView(b.from) && a.text == b.text;
}

bool CServerMessage::IsSame(const CServerMessage& a, const CServerMessage& b) {
    return a.date == b.date && a.time == b.time && a.flags == b.flags && IsSameText(a, b);
}

}  // namespace qxa
