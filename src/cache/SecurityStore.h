#pragma once
// The cache's securities: owned by the secid map, indexed by market and code and
// by board and short name; the securities still to be inquired (pending), those
// an inquiry brought in the current poll (inquired), the new-securities flag and
// the security initialisation records.
//
// No lock of its own: the cache holds it under its lock, and nothing leaves the
// cache by address.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "cache/Security.h"
#include "model/SecInitRecord.h"

namespace qxa {

struct CSecurityKey {
    uint8_t market = 0;
    std::array<char, 26> code{};
    friend auto operator<=>(const CSecurityKey&, const CSecurityKey&) = default;
};

struct CBoardNameKey {
    uint16_t board = 0;
    std::array<char, 31> name{};
    friend auto operator<=>(const CBoardNameKey&, const CBoardNameKey&) = default;
};

CSecurityKey MakeSecurityKey(uint8_t market, std::string_view code);
CBoardNameKey MakeBoardNameKey(uint16_t board, std::string_view name);

class CSecurityStore {
public:
    // Pending modes of GetPending.
    static constexpr uint8_t kPendingToAsk = 0;
    static constexpr uint8_t kPendingAsked = 1;
    static constexpr uint8_t kPendingAll = 2;
    // Bounds of what outside input can grow.
    static constexpr size_t kMaxInitRecords = 4096;

    // Stores the record: a held security (other than kind 17, which stays as it
    // was) takes the record's data in place and drops its market data; a new one
    // is created. Then the indexes. The result is the held security; `added`
    // tells whether it is new.
    CSecurity& Put(const CSecurityData& record, uint32_t columnCount, bool* added);

    CSecurity* Get(uint16_t secid);
    const CSecurity* Get(uint16_t secid) const;
    const CSecurity* FindByKey(const CSecurityKey& key) const;
    const CSecurity* FindByBoardName(const CBoardNameKey& key) const;
    // The first security whose code equals the text without regard to case, else
    // the last whose short name does.
    const CSecurity* FindByText(std::string_view text) const;
    // No security of the market nor of a larger one.
    bool IsMarketEmpty(uint8_t market) const;
    const std::map<uint16_t, std::unique_ptr<CSecurity>>& BySecid() const { return m_bySecid; }
    const std::map<CSecurityKey, CSecurity*>& ByKey() const { return m_byKey; }
    size_t Size() const { return m_bySecid.size(); }

    bool AddPending(uint16_t secid, bool asked);
    int32_t TakePending(bool all);
    bool GetPending(std::vector<uint16_t>* out, uint8_t mode) const;
    void MarkInquired(uint16_t secid) { m_inquired.insert(secid); }
    const std::set<uint16_t>& Inquired() const { return m_inquired; }
    void ClearInquired() { m_inquired.clear(); }

    void SetNewSecurities(bool value) { m_newSecurities = value; }
    bool NewSecurities() const { return m_newSecurities; }

    // True when a stored record matched and was updated; false when the record was
    // appended (or, past kMaxInitRecords, dropped).
    bool PutInitRecord(const CSecInitRecord& received, uint64_t tag);
    bool TakeAnsweredInitRecords(std::vector<CSecInitRecord>& out);
    size_t InitRecordCount() const { return m_initRecords.size(); }

    void Clear();

private:
    std::map<uint16_t, std::unique_ptr<CSecurity>> m_bySecid;
    std::map<CSecurityKey, CSecurity*> m_byKey;
    std::map<CBoardNameKey, CSecurity*> m_byBoardName;
    std::map<uint16_t, uint8_t> m_pending;  // secid -> asked
    std::set<uint16_t> m_inquired;
    bool m_newSecurities = false;
    std::vector<CSecInitRecord> m_initRecords;
};

}  // namespace qxa
