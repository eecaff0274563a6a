#pragma once
// The trade client's local cache of what the server told it in the current
// session: the reference lists, the session values, and the stores of the
// records that later readers fill. One per trade client, emptied by Clear
// before every connection.
//
// One re-entrant reader/writer lock (GetLock) guards every member: a getter
// takes it shared, a store exclusively, each for its own run only, and nothing
// leaves the cache by address: readers get copies. Either side may be taken
// again by the thread that holds it (a store may call a getter); a thread that
// holds it shared and asks for it exclusively is refused (CRWLock), and the
// operation throws std::logic_error rather than write beside other readers.
// Lock order: the trade client's lock, then this one, then the leaf locks of
// the sub-tables (routing schemes); no request to the server under it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cache/CacheEvents.h"
#include "cache/EdpRates.h"
#include "cache/OrderCounters.h"
#include "cache/RateTable.h"
#include "cache/ReferenceLists.h"
#include "cache/RoutingSchemes.h"
#include "cache/SecurityStore.h"
#include "cache/SessionValues.h"
#include "common/RWLock.h"
#include "model/ServerMessage.h"

namespace qxa {

class CConnectionData;

class CTSCache {
public:
    static constexpr uint32_t kFlagLettersMax = CSessionValues::kFlagLettersMax;

    explicit CTSCache(CConnectionData* owner);
    ~CTSCache();
    CTSCache(const CTSCache&) = delete;
    CTSCache& operator=(const CTSCache&) = delete;

    // Empties the cache before a connection. Kept: the owner, the lock, the two
    // rate tables (rates of pairs set in earlier sessions), the deferred events,
    // the overnight flag, the login extension value and the last time-difference
    // sample (the next login or time synchronisation sets them again). When a
    // market list had been loaded, the owner's network statistics start a new
    // session. With `resetCurrencies` the process-wide currency dictionary
    // starts afresh.
    void Clear(bool resetCurrencies);
    CRWLock* GetLock() QXA_RETURN_CAPABILITY(m_lock) { return &m_lock; }
    CConnectionData* GetOwner() const { return m_owner; }

    // --- reference lists ---
    // A list grows to the record's id; unused slots hold the list's empty
    // record (id 255, boards 65535), never found by an id lookup.
    void PutMarket(const CMarket& market);
    bool GetMarket(uint8_t id, CMarket* out) const;
    std::vector<CMarket> GetMarkets() const;
    void PutBoardType(const CBoardType& type);
    bool UpdateBoardType(const CBoardType& type);
    std::vector<CBoardType> GetBoardTypes() const;
    // The initial load stores with Put; an R_BOARD event with Update, which
    // refuses (false) a slot that holds a board with another code.
    void PutBoard(const CBoard& board);
    bool UpdateBoard(const CBoard& board);
    std::vector<CBoard> GetBoards() const;
    std::string GetBoardCode(uint16_t board) const;
    std::string GetBoardName(uint16_t board) const;
    bool SetBoardName(uint16_t board, const char* name);
    uint8_t GetBoardFlag(uint16_t board) const;
    uint16_t FindBoardByCode(const char* code) const;
    void PutSecType(const CSecType& type);
    std::vector<CSecType> GetSecTypes() const;
    std::string GetSecTypeName(uint8_t type) const;
    int32_t GetSecTypeFlagById(uint8_t type) const;
    bool GetSecTypeBit1ById(uint8_t type) const;
    bool GetSecTypeBit2ById(uint8_t type) const;
    void PutCandleKind(const CCandleKind& kind);
    std::vector<CCandleKind> GetCandleKinds() const;  // sorted by period
    int32_t FindCandleKind(uint8_t id) const;
    int32_t GetCandlePeriod(uint8_t id) const;
    int32_t GetCandleShift(uint8_t id) const;
    int64_t AlignToCandle(int64_t t, uint8_t id) const;
    void PutSymbolColumn(const CSymbolColumn& column);
    int32_t GetSymbolColumnCount(bool indexed) const;
    int32_t GetSymbolColumnIndex(uint8_t parameterId) const;
    std::vector<CSymbolColumn> GetSymbolColumns() const;
    void PutSettleCode(const CSettleCodeRecord& record);
    size_t GetSettleCodeCount() const;

    // --- securities ---
    // Stores a security from a securities record or an inquiry reply. A security
    // announced again takes the record's data in place and starts without market
    // data (kind 17 keeps what it had); then the indexes, the security event and
    // the pending entry marked asked. False, nothing stored, for a record whose
    // pits carry more decimals than kMaxDecimals or whose id is 65535.
    bool PutSecurity(const CSecurityData& record);
    bool HasSecurity(uint16_t secid) const;
    size_t GetSecurityCount() const;
    // Copies of a held security's data; nullopt when not held.
    std::optional<CSecurityData> GetSecurityData(uint16_t secid) const;
    // The code is cut to 25 characters; an empty code finds a security without one.
    std::optional<CSecurityData> FindSecurity(uint8_t market, std::string_view code) const;
    // Walks the markets in slot order (a market name compares its first 10
    // characters); with a board code the security must have a board of it.
    std::optional<CSecurityData> GetSecurityByCode(std::string_view code, std::string_view marketName,
                                                   std::string_view boardCode) const;
    std::optional<CSecurityData> FindSecurityByBoardName(std::string_view boardName, std::string_view shortName) const;
    std::optional<CSecurityData> FindSecurityByText(std::string_view text) const;
    bool IsMarketEmpty(uint8_t market) const;
    // Runs `read` on the held security under the read lock, so that the caller
    // copies what it needs; false when not held. `read` must not keep the
    // reference nor call back into a writer of the cache.
    bool ReadSecurity(uint16_t secid, const std::function<void(const CSecurity&)>& read) const;
    // Runs `read` on every security under the read lock, in secid order, or in
    // market-and-code order with `byKey`.
    void ForEachSecurity(const std::function<void(const CSecurity&)>& read, bool byKey = false) const;
    // Runs `write` on the held security under the write lock (the fields
    // the security specification request fills); false when not held.
    bool UpdateSecurity(uint16_t secid, const std::function<void(CSecurityData&)>& write);
    // Sets the signed-price flag of the board's pit under the write lock; false
    // without the security or the pit.
    bool SetPitSignPrice(uint16_t secid, uint16_t board, uint8_t value);
    // The column positions of the parameter ids the values read.
    CValueColumns GetValueColumns() const;

    // --- pending and inquired securities ---
    // asked false: adds a secid the cache does not hold (keeping a pending flag);
    // false for a held one. asked true: marks a pending entry as asked.
    bool AddPendingSecurity(uint16_t secid, bool asked);
    // all false: drops the asked entries and returns the number left; all true:
    // drops every entry and returns 0.
    int32_t TakePendingSecurities(bool all);
    // Mode 0 the entries still to ask, 1 the asked ones, 2 all, in secid order;
    // without an output, whether any entry is taken.
    bool GetPendingSecurities(std::vector<uint16_t>* out, uint8_t mode) const;
    bool MarkInquiredSecurity(uint16_t secid);
    std::set<uint16_t> GetInquiredSecurities() const;
    bool ClearInquiredSecurities();
    // Reads and clears the flag PutSecurity sets for a security the cache did not hold.
    bool TakeNewSecuritiesFlag();

    // --- security initialisation records ---
    bool PutSecInitRecord(const CSecInitRecord& received, uint64_t tag);
    bool TakeAnsweredSecInitRecords(std::vector<CSecInitRecord>& out);

    // --- security values and market data (a secid not held changes nothing) ---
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
    void SetSecStatus(uint16_t secid, uint64_t parameter, uint32_t value);
    void SetSecAttribute(uint16_t secid, uint8_t code, uint32_t value);
    void SetSecAttributeWord(uint16_t secid, uint8_t code, std::string_view text);
    void SetSecurityGO(uint16_t secid, uint8_t code, int64_t first, int64_t second);
    void SetSecBoardParams(uint16_t secid, uint8_t mask, int32_t first, int32_t second, uint32_t third,
                           uint16_t fourth);
    void SetSecBoardValue(uint16_t secid, uint8_t mask, uint32_t first, uint32_t second);
    void SetSecBoardDouble(uint16_t secid, uint16_t board, double value);
    void SetSecurityRate(uint16_t secid, double rate);
    void SetSecurityRate2(uint16_t secid, double rate);
    void UpdateSecClose(uint16_t secid, uint32_t value);
    // Stores the board's new column values (kNoValue: unchanged); a list shorter
    // than the board's columns updates the columns it has. With a price model, a
    // kind-17 security's theoretical price refreshes its rate (into *newRate).
    // Returns the direction of the last price (1, -1, 0 unchanged).
    int32_t UpdateSecParams(uint16_t secid, const std::vector<int32_t>& values, uint16_t board,
                            OptionPriceFn refreshRate = nullptr, uint32_t* newRate = nullptr);
    void PutQuote(uint16_t secid, const CQuoteEntry& entry, uint16_t board);
    // Copies of a board's values and counters; false without the security or its data.
    bool GetColumnValues(uint16_t secid, uint16_t board, std::vector<int32_t>& out) const;
    uint32_t GetValuesVersion(uint16_t secid, uint16_t board) const;
    uint32_t GetBookVersion(uint16_t secid, uint16_t board) const;

    // --- trading rights of a client on a security ---
    // The security's own bits for client -1 or a client the caller does not
    // know; kRightsUnknown for a security not held. With a client, the client's
    // rights (the template byte, when given, from its risk template).
    uint32_t GetSecurityRights(uint16_t secid, const CRightsClient* client = nullptr,
                               const uint8_t* templateFlags = nullptr) const;
    bool IsSecurityTradeable(uint16_t secid) const { return GetSecurityRights(secid) & kRightTradeable; }
    bool HasMarketPermit(uint16_t secid) const { return GetSecurityRights(secid) & kRightMarketOrders; }

    // --- cross rates ---
    // The pair {index, the money id's index} of table 1 or 2; 1.0 when never stored.
    double GetCrossRate(int32_t currencyIndex, uint32_t moneyId) const;
    double GetCrossRate2(int32_t currencyIndex, uint32_t moneyId) const;
    // From a security's currency to a money currency; 0.0 for a security not held.
    double GetSecToMoneyRate(uint16_t secid, uint32_t moneyId) const;
    double GetSecToMoneyRate2(uint16_t secid, uint32_t moneyId) const;

    // --- server session values ---
    void SetServerMode(uint8_t mode, uint32_t rights);
    void SetServerRights(uint32_t rights);  // the pipe status of the main data request
    void SetLoginFlag1(uint8_t value);
    void SetLoginFlag2(uint8_t value);
    void SetLoginFlag3(uint8_t value);  // the overnight flag
    void SetLoginFlag4(uint8_t value);
    void SetServerBuild(uint32_t value);
    void SetServerSysVersion(uint32_t value);
    void SetServerProtocol(uint32_t value);
    void SetLoginExtValue(uint32_t value);
    // At most 15 letters are kept.
    void SetServerFlagLetters(const char* letters);
    // False for the letter 0.
    bool HasServerFlagLetter(char letter) const;

    uint8_t GetServerMode() const;
    bool IsServerModeM() const { return GetServerMode() == 'm'; }
    uint32_t GetServerRights() const;
    uint8_t GetLoginFlag1() const;
    uint8_t GetLoginFlag2() const;
    uint8_t GetLoginFlag3() const;
    uint8_t GetLoginFlag4() const;
    uint32_t GetServerBuild() const;
    uint32_t GetServerSysVersion() const;
    uint32_t GetServerVersion() const;  // the protocol number
    uint32_t GetLoginExtValue() const;

    // The server's zone key of the time request (16 bytes, TimeZoneRecord) and
    // its offset to UTC now, -1 when that cannot be computed.
    void SetServerTimeZone(const uint8_t* zone16);
    void SetServerTimeZone(const TimeZoneRecord& zone);
    TimeZoneRecord GetServerTimeZone() const;
    int32_t GetServerZoneOffset() const;
    // t minus, respectively plus, the zone offset in 32-bit arithmetic; always true.
    bool ServerTimeToUtc(uint32_t t, uint32_t* out) const;
    bool UtcToServerTime(uint32_t t, uint32_t* out) const;

    // A measured difference server minus local, in tenths of a second.
    void SetServerTimeDiff(int32_t tenths);
    // The difference in whole seconds (rounded half away from zero) into
    // `seconds` when given; 0 and the output untouched before the first sample.
    uint32_t GetServerTimeDiff(int32_t* seconds);
    int32_t GetLastTimeDiffSample() const;

    // True when the number changed.
    bool SetFortsSession(uint32_t number);
    uint32_t GetFortsSession() const;

    // --- routing schemes (their own lock; the clients' forms come with the clients) ---
    static constexpr uint8_t kAutoRouting = 240;
    bool PutRoutingScheme(uint32_t group, const CRoutingSchemeList& schemes);
    void ClearRoutingSchemes();
    bool GetRoutingSchemes(uint32_t group, CRoutingSchemeList& out) const;
    // Scheme 240 is "AUTO" in any group; false, out unchanged, for an unknown scheme.
    bool GetGroupRoutingText(uint32_t group, uint8_t scheme, std::array<char, 13>& out) const;
    // "Auto" (exactly) is 240; 0 for a text the group lacks.
    uint8_t GetGroupRoutingId(uint32_t group, const char* text) const;

    // --- currency-pair rates: table 1 or 2 ---
    void PutPairRate(uint32_t table, int32_t first, int32_t second, double rate);
    std::optional<double> FindPairRate(uint32_t table, int32_t first, int32_t second) const;

    // --- events for subscribers ---
    void SubscribeEvents(const CEventSubscription& key, uint64_t pointer);
    void UnsubscribeEvents(int32_t id);
    // One security event (its client-facing record) per all-clients subscriber of
    // its kind; none for a market-14 security of instrument byte 7. True when any.
    bool QueueSecurityEvent(const CSecurityData& security);
    std::vector<CCacheEvent> GetQueuedEvents() const;
    void QueueEvent(CCacheEvent event);
    void DeferEvent(uint32_t kind, uint64_t key);
    size_t GetQueuedEventCount() const;
    size_t GetDeferredEventCount() const;

    // --- order counters by kind group ---
    // For the order stores, which hold the write side already.
    void AddOrderKindCount(uint8_t kind, uint32_t delta) QXA_REQUIRES(m_lock) { m_orderCounts.Add(kind, delta); }
    uint32_t GetOrderCount(uint8_t kind) const;

    // --- server messages, EDP rates, per-client change counts, password results ---
    // Appends a copy of the message; its position in the list (the list's size - 1).
    int32_t AddMessage(const CServerMessage& message);
    // A copy of the message at the position: false, out untouched, for a
    // position below 0 or not below the list's size.
    bool GetMessageAt(int32_t index, CServerMessage* out) const;
    size_t GetMessageCount() const;
    // Keyed by the first 4 characters of the code, any letter case.
    void PutEdpRate(const CEdpRate& rate);
    // By the whole code, any letter case.
    std::optional<CEdpRate> GetEdpRecord(const char* code) const;
    size_t GetUnresolvedEdpRateCount() const;
    // One more change counted for the client; the new count.
    uint32_t IncIdCounter(uint32_t client);
    uint32_t GetIdCounter(uint32_t client) const;
    // Queues the result of a password change (event kind 256, the result byte then the text).
    bool PutPasswordResultEvent(uint8_t result, const char* text, uint32_t kind);

private:
    CValueColumns ValueColumnsLocked() const QXA_REQUIRES_SHARED(m_lock);
    bool QueueSecurityEventLocked(const CSecurityData& security) QXA_REQUIRES(m_lock);
    void SetSecAttributeLocked(CSecurity& security, uint8_t code, uint32_t value) QXA_REQUIRES(m_lock);
    void QueueRateEvent(int32_t first, int32_t second, double rate) QXA_REQUIRES(m_lock);

    CConnectionData* const m_owner;  // not owned
    // Re-entrant on its own thread. Taken after the trade client's lock; held
    // while the leaf locks are taken (routing schemes, the currency dictionary,
    // the owner's network statistics), never the other way round.
    mutable CRWLock m_lock;
    CRateTable m_rates1 QXA_GUARDED_BY(m_lock);
    CRateTable m_rates2 QXA_GUARDED_BY(m_lock);
    CCacheEvents m_events QXA_GUARDED_BY(m_lock);
    CRoutingSchemes m_routing;  // locks itself
    CReferenceLists m_lists QXA_GUARDED_BY(m_lock);
    CSecurityStore m_securities QXA_GUARDED_BY(m_lock);
    CSessionValues m_session QXA_GUARDED_BY(m_lock);
    COrderCounters m_orderCounts QXA_GUARDED_BY(m_lock);
    std::vector<CServerMessage> m_messages QXA_GUARDED_BY(m_lock);
    CEdpRates m_edpRates QXA_GUARDED_BY(m_lock);
    std::map<uint32_t, uint32_t> m_idCounters QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa
