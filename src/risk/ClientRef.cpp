/*
 * Builds references to clients from a code or a client record and compares them by code alone,
 * reading the fixed array back as a view for each comparison.
 */
#include "risk/ClientRef.h"

#include <algorithm>

#include "model/FixedChars.h"

namespace qxa {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// m_present keeps its default of 0 here even when a real client id is passed.
CClientRef::CClientRef(std::string_view code, uint32_t unionId, int32_t clientId)
    : m_clientId(clientId), m_unionId(unionId) {
    SetFixedChars(m_code, code);
}

CClientRef CClientRef::FromClient(const CClient* client) {
    CClientRef ref;
    if (!client) return ref;
    ref.m_present = 1;
    ref.m_clientId = static_cast<int32_t>(client->m_id);
    ref.m_unionId = client->m_unionId;
    SetFixedChars(ref.m_code, client->Code());
    return ref;
}

std::string_view CClientRef::Code() const { return FixedCharsView(m_code); }

bool CClientRef::LessNoCase(const CClientRef& a, const CClientRef& b) {
    const std::string_view x = a.Code();
    const std::string_view y = b.Code();
    const auto less = [](char p, char q) {
        return static_cast<unsigned char>(Lower(p)) < static_cast<unsigned char>(Lower(q));
    };
    // Two codes that differ only in case pass both checks, and the plain comparison then decides:
    // "ABC" comes before "abc". Without it a sorted set would take them for duplicates.
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), less)) return true;
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), less)) return false;
    return x < y;
}

bool CClientRef::Less(const CClientRef& a, const CClientRef& b) { return a.Code() < b.Code(); }

}  // namespace qxa
