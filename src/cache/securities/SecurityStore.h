#pragma once
// The cache's securities: owned by the secid map, indexed by market and code and
// by board and short name; the securities still to be inquired (pending), those
// an inquiry brought in the current poll (inquired), the new-securities flag and
// the security initialisation records.
//
// No lock of its own: the cache holds it under its lock, and nothing leaves the
// cache by address (the addresses below are for the cache's own operations).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "cache/securities/Security.h"
#include "model/OptionFamilies.h"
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
    // was) takes the record's data in place, drops its market data and the index
    // keys of its replaced version; a new one is created. Then the indexes. The
    // result is the held security; `added` tells whether it is new.
    CSecurity& Put(CSecurityData&& record, uint32_t columnCount, bool* added);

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

    // --- copies and lookups of held securities ---
    bool HasSecurity(uint16_t secid) const { return Get(secid) != nullptr; }
    size_t GetSecurityCount() const { return m_bySecid.size(); }
    // Copies of a held security's data; nullopt when not held.
    std::optional<CSecurityData> GetSecurityData(uint16_t secid) const;
    // The code is cut to 25 characters; an empty code finds a security without one.
    std::optional<CSecurityData> FindSecurity(uint8_t market, std::string_view code) const;
    std::optional<CSecurityData> FindSecurityByText(std::string_view text) const;
    // Runs `read` on every security, in secid order, or in market-and-code order
    // with `byKey` (a security under several keys once). `read` keeps no reference.
    void ForEachSecurity(const std::function<void(const CSecurity&)>& read, bool byKey = false) const;
    // Runs `write` on the held security (the fields SecSpecRequest fills); false
    // when not held.
    bool UpdateSecurity(uint16_t secid, const std::function<void(CSecurityData&)>& write);

    // --- values and market data of held securities (a secid not held changes nothing) ---
    // The attribute codes and status parameters of the value events.
    static constexpr uint8_t kAttrRate = 10;
    static constexpr uint8_t kAttrCollateral = 11;
    static constexpr uint8_t kAttrObligation = 12;
    static constexpr uint8_t kAttrOnOff = 13;
    static constexpr uint8_t kAttrMarketPermit = 14;
    static constexpr uint8_t kAttrResident = 56;
    static constexpr uint8_t kAttrDefSettleCode = 67;
    static constexpr uint8_t kAttrGo = 78;
    static constexpr uint64_t kStatusShortParam = 2048;
    static constexpr uint64_t kStatusMarginParam = 4096;
    // Sets the signed-price flag of the board's pit; false without the security or the pit.
    bool SetPitSignPrice(uint16_t secid, uint16_t board, uint8_t value);
    void SetSecAttributeWord(uint16_t secid, uint8_t code, std::string_view text);
    void SetSecurityGO(uint16_t secid, uint8_t code, int64_t first, int64_t second);
    // Mask 1 and 2: the buy and sell deposits, 4: the option buyer's deposit
    // (deposits of futures and options only); 128: the base coefficient.
    void SetSecBoardParams(uint16_t secid, uint8_t mask, int32_t first, int32_t second, uint32_t third,
                           uint16_t fourth);
    // Mask 16: the minimum price, 32: the maximum price.
    void SetSecBoardValue(uint16_t secid, uint8_t mask, uint32_t first, uint32_t second);
    void SetSecBoardDouble(uint16_t secid, uint16_t board, double value);
    void UpdateSecClose(uint16_t secid, uint32_t value);
    void PutQuote(uint16_t secid, const CQuoteEntry& entry, uint16_t board);
    // Copies of a board's values and counters; false (0) without the security or its data.
    bool GetColumnValues(uint16_t secid, uint16_t board, std::vector<int32_t>& out) const;
    uint32_t GetValuesVersion(uint16_t secid, uint16_t board) const;
    uint32_t GetBookVersion(uint16_t secid, uint16_t board) const;

    // The market of a held security; 255 otherwise.
    uint8_t GetSecurityMarket(uint16_t secid) const;
    // Its special bit or a market-14 special security; false when not held.
    bool IsSecuritySpecial(uint16_t secid) const;
    // Every board of a held security may be checked.
    bool CheckSecurityBoard(uint16_t /*secid*/, uint16_t /*board*/) const { return true; }
    // The underlying of an option of the derivatives markets (market 4, by base
    // code) or of a kind-17 security (market 14); none for any other or an
    // unknown security. `value` (when given) gets the security's base price, 0
    // when it is not held.
    std::optional<CSecurityData> GetUnderlyingSecurity(uint16_t secid, uint32_t* value) const;
    // The quotes of the primary board of a held security go.
    void ClearSecurityQuotes(uint16_t secid);
    // The options of market 4 on a future of the derivatives markets; with
    // `out`, one series record each (series code, option kind) and the family
    // marked complete. False for another security or when there is none.
    bool GetOptionSeries(uint16_t secid, COptionFamily* out) const;
    // The options and kind-17 securities of the security's market on it (of
    // the option kind unless 0, of the series unless empty); their ids into
    // `out`, or without one whether there is any.
    bool FindOptionSeries(uint16_t secid, std::string_view series, uint32_t kind, std::set<uint16_t>* out) const;

    // --- pending and inquired securities ---
    // asked false: adds a secid the store does not hold (keeping a pending flag);
    // false for a held one. asked true: marks a pending entry as asked.
    bool AddPendingSecurity(uint16_t secid, bool asked);
    // all false: drops the asked entries and returns the number left; all true:
    // drops every entry and returns 0.
    int32_t TakePendingSecurities(bool all);
    // Mode 0 the entries still to ask, 1 the asked ones, 2 all, in secid order;
    // without an output, whether any entry is taken.
    bool GetPendingSecurities(std::vector<uint16_t>* out, uint8_t mode) const;
    bool MarkInquiredSecurity(uint16_t secid) {
        m_inquired.insert(secid);
        return true;
    }
    const std::set<uint16_t>& GetInquiredSecurities() const { return m_inquired; }
    bool ClearInquiredSecurities() {
        m_inquired.clear();
        return true;
    }

    // Set by Put for a security the store did not hold.
    void SetNewSecurities(bool value) { m_newSecurities = value; }
    bool NewSecurities() const { return m_newSecurities; }
    // Reads and clears the flag.
    bool TakeNewSecuritiesFlag();

    // --- security initialisation records ---
    // True when a stored record matched and was updated; false when the record was
    // appended (or, past kMaxInitRecords, dropped).
    bool PutSecInitRecord(const CSecInitRecord& received, uint64_t tag);
    bool TakeAnsweredSecInitRecords(std::vector<CSecInitRecord>& out);
    size_t InitRecordCount() const { return m_initRecords.size(); }

    void Clear();

private:
    // Drops the security's market-and-code and board-and-name keys that still name it.
    void Unindex(const CSecurity& security);

    std::map<uint16_t, std::unique_ptr<CSecurity>> m_bySecid;
    std::map<CSecurityKey, CSecurity*> m_byKey;
    std::map<CBoardNameKey, CSecurity*> m_byBoardName;
    std::map<uint16_t, uint8_t> m_pending;  // secid -> asked
    std::set<uint16_t> m_inquired;
    bool m_newSecurities = false;
    std::vector<CSecInitRecord> m_initRecords;
};

}  // namespace qxa
