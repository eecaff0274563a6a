#include "common/CurrencyDict.h"

#include <cstring>

namespace qxa {

namespace {

// Money id -> code; id 0 is not loaded.
const char* const kPredefined[9] = {"N/A", "RUR", "EUR", "USD", "CNY", "INR", "UAH", "MBC", "MET"};

// Codes are held by their first three characters.
std::string Key(const char* code) {
    if (!code) return {};
    return std::string(code, strnlen(code, 3));
}

}  // namespace

CCurrencyDict::CCurrencyDict() {
    Clear();
    LoadPredefined();
}

CCurrencyDict::~CCurrencyDict() { Clear(); }

void CCurrencyDict::Clear() {
    CWriteGuard g(&m_lock);
    m_count = 0;
    m_index.clear();
    for (auto& entry : m_codes) entry[0] = '\0';
}

void CCurrencyDict::LoadPredefined() {
    CWriteGuard g(&m_lock);
    for (uint32_t id = 1; id <= 8; ++id) Add(kPredefined[id]);
}

int32_t CCurrencyDict::Add(const char* code) {
    const std::string key = Key(code);
    CWriteGuard g(&m_lock);
    if (auto it = m_index.find(key); it != m_index.end()) return it->second;
    if (m_count >= kCapacity) return -1;  // full: refused like a code not held
    std::memcpy(m_codes[m_count], key.c_str(), key.size() + 1);
    m_index.emplace(key, m_count);
    return m_count++;
}

int32_t CCurrencyDict::GetIndex(const char* code, bool add) {
    {
        CReadGuard g(&m_lock);
        if (auto it = m_index.find(Key(code)); it != m_index.end()) return it->second;
    }
    return add ? Add(code) : -1;
}

bool CCurrencyDict::IsValidIndex(int32_t index) {
    CReadGuard g(&m_lock);
    return index >= 0 && index < m_count;
}

const char* CCurrencyDict::GetCode(int32_t index, bool special) {
    CReadGuard g(&m_lock);
    if (index >= 0 && index < m_count) return m_codes[index];
    if (special && index == -1) return "inv";
    if (special && index == -2) return "inh";
    return "";
}

const char* CCurrencyDict::GetOutputCode(int32_t index, bool special) {
    CReadGuard g(&m_lock);
    if (index >= 0 && index < m_count) return std::strcmp(m_codes[index], "RUR") == 0 ? "RUB" : m_codes[index];
    if (special && index == -1) return "INV";
    if (special && index == -2) return "INH";
    return "";
}

int32_t CCurrencyDict::FromTableIndex(uint32_t moneyId) {
    return moneyId >= 1 && moneyId <= 8 ? int32_t(moneyId) - 1 : -1;
}

uint32_t CCurrencyDict::ToTableIndex(int32_t index) { return index >= 0 && index <= 7 ? uint32_t(index) + 1 : 0; }

bool CCurrencyDict::SplitPair(const char* text, int32_t& first, int32_t& second) {
    first = second = -1;
    const std::string t = text ? text : "";
    const std::string a = t.substr(0, 3);
    const std::string b = t.size() > 3 ? t.substr(3, 3) : std::string();
    const int32_t i = GetIndex(a.c_str(), true);
    if (i == -1) return false;
    const int32_t j = GetIndex(b.c_str(), true);
    if (j == -1) return false;
    first = i;
    second = j;
    return true;
}

CCurrencyDict& CurrencyDictionary() {
    static CCurrencyDict dictionary;
    return dictionary;
}

}  // namespace qxa
