/*
 * Keeps the current accounts and tells the main service about each change. The methods that add,
 * change or withdraw follow one path under m_lock: alter the kept records, queue the event, then
 * rebuild the snapshot events. Holding the lock over all three keeps the queued events in the
 * order of the changes and the snapshot in step with them.
 */
#include "testserver/AccountsService.h"

#include <algorithm>

#include "testserver/MainService.h"

namespace qxa {

namespace testserver {

namespace {

void Apply(const ClientChange& c, ClientRecord& r) {
    if (c.secondCode) r.secondCode = *c.secondCode;
    if (c.flags) r.flags = *c.flags;
    if (c.market) r.market = *c.market;
    if (c.derivativesAccount) r.derivativesAccount = *c.derivativesAccount;
    if (c.unionId) r.unionId = *c.unionId;
    if (c.kind) r.kind = *c.kind;
    if (c.currency) r.currency = *c.currency;
    if (c.marginPercent) r.marginPercent = *c.marginPercent;
    if (c.category) r.category = *c.category;
}

// A replaced record keeps its place in the list, so the snapshot order does not change; a new one
// goes to the end.
template <typename Record>
void Put(std::vector<Record>& records, const Record& record) {
    const auto at = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == record.id; });
    if (at == records.end()) {
        records.push_back(record);
    } else {
        *at = record;
    }
}

}  // namespace

void AccountsService::SetMarket(const MarketModel& model) {
    platform::MutexLock g(m_lock);
    // Queues no event: the new accounts show only through the snapshot.
    m_accounts = model.accounts;
    m_clients = model.clients;
    UpdateSnapshot();
}

void AccountsService::AddClient(const ClientRecord& client) {
    platform::MutexLock g(m_lock);
    Put(m_clients, client);
    m_main.QueueReply(EncodeClient(client));
    UpdateSnapshot();
}

void AccountsService::AddUnion(const UnionRecord& record) {
    platform::MutexLock g(m_lock);
    Put(m_accounts.unions, record);
    m_main.QueueReply(EncodeUnion(record));
    UpdateSnapshot();
}

void AccountsService::ChangeClient(const ClientChange& change) {
    platform::MutexLock g(m_lock);
    // When no client has this id the loop changes nothing, yet the event is still queued and the
    // snapshot stays as it was.
    for (ClientRecord& r : m_clients) {
        if (r.id == change.id) Apply(change, r);
    }
    m_main.QueueReply(EncodeClientUpdate(change));
    UpdateSnapshot();
}

void AccountsService::WithdrawClient(uint32_t id) {
    platform::MutexLock g(m_lock);
    m_clients.erase(
        std::remove_if(m_clients.begin(), m_clients.end(), [&](const ClientRecord& r) { return r.id == id; }),
        m_clients.end());
    m_main.QueueReply(EncodeClientWithdrawal(id));
    UpdateSnapshot();
}

std::vector<ClientRecord> AccountsService::Clients() const {
    platform::MutexLock g(m_lock);
    return m_clients;
}

std::vector<UnionRecord> AccountsService::Unions() const {
    platform::MutexLock g(m_lock);
    return m_accounts.unions;
}

void AccountsService::UpdateSnapshot() {
    // Without the send flag an empty list replaces the earlier events; changes are still queued as
    // events.
    m_main.SetAccountEvents(m_accounts.send ? AccountSnapshotEvents(m_accounts, m_clients) : std::vector<EventBytes>{});
}

}  // namespace testserver

}  // namespace qxa
