// The cache's securities behind its lock: the store, the lookups (copies), the
// pending and inquired sets, the initialisation records and the security event.
#include <cstring>

#include "cache/TSCache.h"
#include "cache/WebSecurity.h"
#include "common/Log.h"
#include "model/FixedChars.h"

namespace qxa {

// Puts the record, queues its event and marks it pending, all under one write lock. True means the
// record was accepted, not that it was new: a repeat for a stored secid returns true as well.
bool CTSCache::PutSecurity(const CSecurityData& record) {
    // Both checks read only the record, so they run before the lock is taken, and a refused record
    // leaves the cache untouched.
    if (record.m_wSymbol == kNoSecurity) return false;
    if (!record.HasValidDecimals()) {
        XCLOG(xclog::error) << "PutSecurity: security " << record.m_wSymbol << " refused: a board has more than "
                            << int(kMaxDecimals) << " decimals";
        return false;
    }
    CWriteGuard guard(m_lock);
    bool added = false;
    // Read under the same lock as the Put below, so the lists cannot change between the count and
    // its use.
    const uint32_t columns = static_cast<uint32_t>(m_lists.GetSymbolColumnCount(true));
    CSecurity& security = m_securities.Put(record, columns, &added);
    // QueueSecurityEvent takes m_lock again while this thread holds it, so the lock has to let its
    // owner re-enter.
    QueueSecurityEvent(security);
    m_securities.AddPending(record.m_wSymbol, true);
    return true;
}

bool CTSCache::HasSecurity(uint16_t secid) const {
    CReadGuard guard(m_lock);
    return m_securities.Get(secid) != nullptr;
}

size_t CTSCache::GetSecurityCount() const {
    CReadGuard guard(m_lock);
    return m_securities.Size();
}

// The copy is made under the lock, so the caller can keep it while the stored security changes. It
// holds only the CSecurityData part of the stored CSecurity.
std::optional<CSecurityData> CTSCache::GetSecurityData(uint16_t secid) const {
    CReadGuard guard(m_lock);
    const CSecurity* security = m_securities.Get(secid);
    if (!security) return std::nullopt;
    return CSecurityData(*security);
}

std::optional<CSecurityData> CTSCache::FindSecurity(uint8_t market, std::string_view code) const {
    CReadGuard guard(m_lock);
    const CSecurity* security = m_securities.FindByKey(MakeSecurityKey(market, code));
    if (!security) return std::nullopt;
    return CSecurityData(*security);
}

// Tries the markets in list order and returns the first security that fits. An empty marketName or
// boardCode matches anything, but an empty code finds nothing.
std::optional<CSecurityData> CTSCache::GetSecurityByCode(std::string_view code, std::string_view marketName,
                                                         std::string_view boardCode) const {
    if (code.empty()) return std::nullopt;
    CReadGuard guard(m_lock);
    for (const CMarket& market : m_lists.Markets()) {
        if (market.id == kNoMarket) continue;
        // Both names are cut to 10 characters before the compare, so a 12-character name matches a
        // market that shares its first 10.
        if (!marketName.empty() && marketName.substr(0, 10) != FixedCharsView(market.name).substr(0, 10)) continue;
        const CSecurity* security = m_securities.FindByKey(MakeSecurityKey(market.id, code));
        if (!security) continue;
        // A security without the wanted board does not end the search, because a later market may
        // hold the same code.
        if (boardCode.empty() || security->FindBoardByCode(boardCode) != kBoardNone) return CSecurityData(*security);
    }
    return std::nullopt;
}

// With an empty boardName each board is tried in list order until one has the short name.
std::optional<CSecurityData> CTSCache::FindSecurityByBoardName(std::string_view boardName,
                                                               std::string_view shortName) const {
    CReadGuard guard(m_lock);
    for (const CBoard& board : m_lists.Boards()) {
        if (board.id == kNoBoard) continue;
        // Names are compared on their first 31 characters only.
        if (!boardName.empty() && FixedCharsView(board.name).substr(0, 31) != boardName.substr(0, 31)) continue;
        if (const CSecurity* security = m_securities.FindByBoardName(MakeBoardNameKey(board.id, shortName))) {
            return CSecurityData(*security);
        }
        // A named board settles the search: when the first board of that name lacks the short
        // name, later boards are not tried.
        if (!boardName.empty()) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CSecurityData> CTSCache::FindSecurityByText(std::string_view text) const {
    CReadGuard guard(m_lock);
    const CSecurity* security = m_securities.FindByText(text);
    if (!security) return std::nullopt;
    return CSecurityData(*security);
}

bool CTSCache::IsMarketEmpty(uint8_t market) const {
    CReadGuard guard(m_lock);
    return m_securities.IsMarketEmpty(market);
}

// Runs the callback on the stored object, without a copy, while the read lock is held. The
// reference must not be kept after the callback returns, and a slow callback holds up writers.
bool CTSCache::ReadSecurity(uint16_t secid, const std::function<void(const CSecurity&)>& read) const {
    CReadGuard guard(m_lock);
    const CSecurity* security = m_securities.Get(secid);
    if (!security) return false;
    read(*security);
    return true;
}

// Walks the key index or the secid index. The read lock is held for the whole walk, so the
// callback should be short.
void CTSCache::ForEachSecurity(const std::function<void(const CSecurity&)>& read, bool byKey) const {
    CReadGuard guard(m_lock);
    if (byKey) {
        // A security whose code changed is under more than one key: visit it once.
        std::set<uint16_t> seen;
        for (const auto& [key, security] : m_securities.ByKey()) {
            if (seen.insert(security->m_wSymbol).second) read(*security);
        }
        return;
    }
    for (const auto& [secid, security] : m_securities.BySecid()) read(*security);
}

// The callback edits the stored data in place under the write lock. Unlike PutSecurity, this
// queues no event and marks nothing pending.
bool CTSCache::UpdateSecurity(uint16_t secid, const std::function<void(CSecurityData&)>& write) {
    CWriteGuard guard(m_lock);
    CSecurity* security = m_securities.Get(secid);
    if (!security) return false;
    write(*security);
    return true;
}

// False when either the security or its pit for this board is absent; nothing is created.
bool CTSCache::SetPitSignPrice(uint16_t secid, uint16_t board, uint8_t value) {
    CWriteGuard guard(m_lock);
    CSecurity* security = m_securities.Get(secid);
    if (!security) return false;
    CPit* pit = security->FindPit(board);
    if (!pit) return false;
    pit->signPrice = value;
    return true;
}

CValueColumns CTSCache::GetValueColumns() const {
    CReadGuard guard(m_lock);
    return ValueColumnsLocked();
}

// The caller must hold m_lock, as GetValueColumns does. The positions are looked up anew on each
// call, so a result kept by a caller can go out of date when the lists change.
CValueColumns CTSCache::ValueColumnsLocked() const {
    CValueColumns c;
    c.bid = m_lists.GetSymbolColumnIndex(6);
    c.offer = m_lists.GetSymbolColumnIndex(7);
    c.bidQuantity = m_lists.GetSymbolColumnIndex(4);
    c.offerQuantity = m_lists.GetSymbolColumnIndex(5);
    c.volatility = m_lists.GetSymbolColumnIndex(24);
    c.underlying = m_lists.GetSymbolColumnIndex(35);
    c.buyDeposit = m_lists.GetSymbolColumnIndex(54);
    c.sellDeposit = m_lists.GetSymbolColumnIndex(55);
    return c;
}

bool CTSCache::AddPendingSecurity(uint16_t secid, bool asked) {
    CWriteGuard guard(m_lock);
    return m_securities.AddPending(secid, asked);
}

// Needs the write lock because taking changes the pending set; GetPendingSecurities only reads it.
int32_t CTSCache::TakePendingSecurities(bool all) {
    CWriteGuard guard(m_lock);
    return m_securities.TakePending(all);
}

bool CTSCache::GetPendingSecurities(std::vector<uint16_t>* out, uint8_t mode) const {
    CReadGuard guard(m_lock);
    return m_securities.GetPending(out, mode);
}

bool CTSCache::MarkInquiredSecurity(uint16_t secid) {
    CWriteGuard guard(m_lock);
    m_securities.MarkInquired(secid);
    return true;
}

std::set<uint16_t> CTSCache::GetInquiredSecurities() const {
    CReadGuard guard(m_lock);
    return m_securities.Inquired();
}

bool CTSCache::ClearInquiredSecurities() {
    CWriteGuard guard(m_lock);
    m_securities.ClearInquired();
    return true;
}

// Read and reset happen under one write lock, so a flag set by another thread cannot fall between
// them and be lost.
bool CTSCache::TakeNewSecuritiesFlag() {
    CWriteGuard guard(m_lock);
    const bool value = m_securities.NewSecurities();
    m_securities.SetNewSecurities(false);
    return value;
}

bool CTSCache::PutSecInitRecord(const CSecInitRecord& received, uint64_t tag) {
    CWriteGuard guard(m_lock);
    return m_securities.PutInitRecord(received, tag);
}

bool CTSCache::TakeAnsweredSecInitRecords(std::vector<CSecInitRecord>& out) {
    CWriteGuard guard(m_lock);
    return m_securities.TakeAnsweredInitRecords(out);
}

void CTSCache::SubscribeEvents(const CEventSubscription& key, uint64_t pointer) {
    CWriteGuard guard(m_lock);
    m_events.Subscribe(key, pointer);
}

void CTSCache::UnsubscribeEvents(int32_t id) {
    CWriteGuard guard(m_lock);
    m_events.Unsubscribe(id);
}

// Queues one event for each all-clients subscriber to securities. True means at least one event
// was queued.
bool CTSCache::QueueSecurityEvent(const CSecurityData& security) {
    CWriteGuard guard(m_lock);
    if (security.IsMarket14Special()) return false;
    bool queued = false;
    for (const auto& [id, pointer] : m_events.SubscribersOf(kAllClients, kEventSecurity)) {
        CWebSecurity web;
        // A security that cannot be turned into a web record gives no event.
        if (!SecurityToWeb(security, nullptr, web)) continue;
        CCacheEvent event;
        event.kind = kEventSecurity;
        event.key = pointer;
        event.subscriber = id;
        // The body is the raw bytes of the record, so CWebSecurity must stay trivially copyable
        // and the reader must use the same layout.
        event.body.resize(sizeof web);
        std::memcpy(event.body.data(), &web, sizeof web);
        m_events.Queue(std::move(event));
        queued = true;
    }
    return queued;
}

// Returns a copy and leaves the queue as it was, so a second call gives the same events again.
std::vector<CCacheEvent> CTSCache::GetQueuedEvents() const {
    CReadGuard guard(m_lock);
    return m_events.Queued();
}

}  // namespace qxa
