/*
 * Builds the entries of the account list and compares them by code alone: two entries with the
 * same code but different ids are equivalent in both orders.
 */
#include "model/ClientRef.h"

#include <algorithm>

#include "model/FixedChars.h"

namespace qxa {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

CClientRef::CClientRef(std::string_view code_, uint32_t unionId_, uint32_t clientId_)
    : clientId(clientId_), unionId(unionId_) {
    SetFixedChars(code, code_);
}

CClientRef CClientRef::FromClient(const CClient* client) {
    CClientRef ref;
    if (!client) return ref;
    ref.fromClient = 1;
    ref.clientId = client->m_id;
    ref.unionId = client->m_unionId;
    SetFixedChars(ref.code, client->Code());
    return ref;
}

std::string_view CClientRef::Code() const { return FixedCharsView(code); }

bool CClientRef::LessNoCase(const CClientRef& a, const CClientRef& b) {
    const std::string_view x = a.Code();
    const std::string_view y = b.Code();
    const auto less = [](char p, char q) {
        // Compared as unsigned, so bytes above 127 sort after the ASCII ones even where char is
        // signed.
        return static_cast<unsigned char>(Lower(p)) < static_cast<unsigned char>(Lower(q));
    };
    if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), less)) return true;
    if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), less)) return false;
    // Reached only when the codes differ in letter case at most; the bytes then decide, so "AB1"
    // comes before "ab1" (65 against 97).
    return x < y;
}

bool CClientRef::Less(const CClientRef& a, const CClientRef& b) { return a.Code() < b.Code(); }

}  // namespace qxa
