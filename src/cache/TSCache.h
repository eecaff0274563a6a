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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cache/CacheEvents.h"
#include "cache/EdpRates.h"
#include "cache/OrderCounters.h"
#include "cache/RateTable.h"
#include "cache/ReferenceLists.h"
#include "cache/RoutingSchemes.h"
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
    CSessionValues m_session QXA_GUARDED_BY(m_lock);
    COrderCounters m_orderCounts QXA_GUARDED_BY(m_lock);
    std::vector<CServerMessage> m_messages QXA_GUARDED_BY(m_lock);
    CEdpRates m_edpRates QXA_GUARDED_BY(m_lock);
    std::map<uint32_t, uint32_t> m_idCounters QXA_GUARDED_BY(m_lock);
};

}  // namespace qxa
