// The cache's reference lists behind its lock.
#include "cache/TSCache.h"

namespace qxa {

// `name` serves twice, as the CTSCache member and as the CReferenceLists method it forwards to, so
// both must be spelled alike. The return also fits the void rows, since C++ lets a void function
// return a void expression.
#define QXA_LISTS_WRITE(result, name, param) \
    result CTSCache::name(param value) {     \
        CWriteGuard guard(m_lock);           \
        return m_lists.name(value);          \
    }
// Same forwarding under the shared side, for const getters with one parameter; the result is built
// before the guard's destructor releases the lock.
#define QXA_LISTS_READ(result, name, param)    \
    result CTSCache::name(param value) const { \
        CReadGuard guard(m_lock);              \
        return m_lists.name(value);            \
    }
// For getters without a parameter. The list is named separately because the two names differ, and
// `result` is a plain value type, so the copy is complete before the lock is released.
#define QXA_LISTS_COPY(result, name, list) \
    result CTSCache::name() const {        \
        CReadGuard guard(m_lock);          \
        return m_lists.list();             \
    }

// One row defines one member. Methods with two parameters do not fit these macros and are written
// out below them.
QXA_LISTS_WRITE(void, PutMarket, const CMarket&)
QXA_LISTS_WRITE(void, PutBoardType, const CBoardType&)
QXA_LISTS_WRITE(bool, UpdateBoardType, const CBoardType&)
QXA_LISTS_WRITE(void, PutBoard, const CBoard&)
QXA_LISTS_WRITE(bool, UpdateBoard, const CBoard&)
QXA_LISTS_WRITE(void, PutSecType, const CSecType&)
QXA_LISTS_WRITE(void, PutCandleKind, const CCandleKind&)
QXA_LISTS_WRITE(void, PutSymbolColumn, const CSymbolColumn&)
QXA_LISTS_WRITE(void, PutSettleCode, const CSettleCodeRecord&)

QXA_LISTS_READ(std::string, GetBoardCode, uint16_t)
QXA_LISTS_READ(std::string, GetBoardName, uint16_t)
QXA_LISTS_READ(uint8_t, GetBoardFlag, uint16_t)
QXA_LISTS_READ(uint16_t, FindBoardByCode, const char*)
QXA_LISTS_READ(std::string, GetSecTypeName, uint8_t)
QXA_LISTS_READ(int32_t, GetSecTypeFlagById, uint8_t)
QXA_LISTS_READ(bool, GetSecTypeBit1ById, uint8_t)
QXA_LISTS_READ(bool, GetSecTypeBit2ById, uint8_t)
QXA_LISTS_READ(int32_t, FindCandleKind, uint8_t)
QXA_LISTS_READ(int32_t, GetCandlePeriod, uint8_t)
QXA_LISTS_READ(int32_t, GetCandleShift, uint8_t)
QXA_LISTS_READ(int32_t, GetSymbolColumnCount, bool)
QXA_LISTS_READ(int32_t, GetSymbolColumnIndex, uint8_t)

QXA_LISTS_COPY(std::vector<CMarket>, GetMarkets, Markets)
QXA_LISTS_COPY(std::vector<CBoardType>, GetBoardTypes, BoardTypes)
QXA_LISTS_COPY(std::vector<CBoard>, GetBoards, Boards)
QXA_LISTS_COPY(std::vector<CSecType>, GetSecTypes, SecTypes)
QXA_LISTS_COPY(std::vector<CCandleKind>, GetCandleKinds, CandleKinds)
QXA_LISTS_COPY(std::vector<CSymbolColumn>, GetSymbolColumns, SymbolColumns)
QXA_LISTS_COPY(size_t, GetSettleCodeCount, SettleCodeCount)

#undef QXA_LISTS_WRITE
#undef QXA_LISTS_READ
#undef QXA_LISTS_COPY

bool CTSCache::GetMarket(uint8_t id, CMarket* out) const {
    // Held until `out` is filled, so a PutMarket on another thread cannot change the record
    // halfway through.
    CReadGuard guard(m_lock);
    return m_lists.GetMarket(id, out);
}

bool CTSCache::SetBoardName(uint16_t board, const char* name) {
    // Exclusive although only a name changes: GetBoardName and GetBoards copy the same records
    // under the shared side.
    CWriteGuard guard(m_lock);
    return m_lists.SetBoardName(board, name);
}

int64_t CTSCache::AlignToCandle(int64_t t, uint8_t id) const {
    // Covers the whole calculation, so the candle kind cannot be replaced in the middle of it.
    CReadGuard guard(m_lock);
    return m_lists.AlignToCandle(t, id);
}

}  // namespace qxa
