#pragma once
// A client of the mct kind as the margin tests use it: trading, money id 1,
// a margin percent of 100.
#include <cstdint>

#include "model/ClientRecord.h"

namespace qxa::test {

inline CClient MctClientRecord(uint32_t id, uint8_t category = 0) {
    CClient c;
    c.m_id = id;
    c.m_tradingFlag = 1;
    c.m_kind = 4;
    c.m_moneyId = 1;
    c.m_marginPercent = 100;
    c.m_category = category;
    return c;
}

}  // namespace qxa::test
