#pragma once
// Currency codes <-> small indexes, one dictionary per process.
// The eight currencies of the protocol's money ids come first (indexes 0..7);
// any other code gets the next index the first time it is met.
#include <cstdint>
#include <map>
#include <string>

#include "common/RWLock.h"

namespace qxa {

class CCurrencyDict {
public:
    static constexpr int32_t kCapacity = 100;

    CCurrencyDict();
    ~CCurrencyDict();
    CCurrencyDict(const CCurrencyDict&) = delete;
    CCurrencyDict& operator=(const CCurrencyDict&) = delete;

    void Clear();
    void LoadPredefined();
    // The index of the code, adding it when new; -1 when the table is full.
    int32_t Add(const char* code);
    // The index of the code; a code not held gives Add when `add` is set, else -1.
    int32_t GetIndex(const char* code, bool add);
    bool IsValidIndex(int32_t index);
    // The code of an index; -1/-2 give "inv"/"inh" with `special`; else "".
    const char* GetCode(int32_t index, bool special);
    // As shown to the client: "RUR" is "RUB"; the special texts "INV"/"INH".
    const char* GetOutputCode(int32_t index, bool special);
    static int32_t FromTableIndex(uint32_t moneyId);
    static uint32_t ToTableIndex(int32_t index);
    // A six-letter pair such as EURUSD into two indexes (adding new codes);
    // false, with both -1, when either cannot be had.
    bool SplitPair(const char* text, int32_t& first, int32_t& second);

private:
    CRWLock m_lock;
    int32_t m_count QXA_GUARDED_BY(m_lock) = 0;
    char m_codes[kCapacity][4] QXA_GUARDED_BY(m_lock) = {};
    std::map<std::string, int32_t> m_index QXA_GUARDED_BY(m_lock);
};

// The process-wide dictionary.
CCurrencyDict& CurrencyDictionary();

}  // namespace qxa
