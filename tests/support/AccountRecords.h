#pragma once
// Client and union records for the tests of the accounts.
#include <cstdint>
#include <string>

#include "model/ClientRecord.h"
#include "model/FixedChars.h"

namespace accounttest {

inline qxa::CUnionRecord Union(const char* code, uint8_t category = 0) {
    qxa::CUnionRecord u;
    qxa::SetFixedChars(u.code, code);
    qxa::SetFixedChars(u.name, std::string("Union ") + code);
    u.category = category;
    return u;
}

// A client of market 1 whose money is money id 1.
inline qxa::CClient Client(uint32_t id, const std::string& code, uint32_t unionId = 0) {
    qxa::CClient c;
    c.m_id = id;
    qxa::SetFixedChars(c.m_code, code);
    c.m_unionId = unionId;
    c.m_moneyId = 1;
    c.m_market = 1;
    return c;
}

}  // namespace accounttest
