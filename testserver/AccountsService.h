#pragma once
// The accounts the test server keeps: the clients, unions, categories,
// routing schemes, venues and option families of the market file. The first
// snapshot carries them when the file asks for it (`<accounts send="1">`);
// a test adds, changes and withdraws clients later in the session, each
// change an event queued for the next poll of the main data request, and the
// snapshot of a later session shows the accounts as they are then.
#include <cstdint>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/AccountEvents.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

class MainService;

class AccountsService {
public:
    explicit AccountsService(MainService& main) : m_main(main) {}

    // The file's accounts; replaces what was kept.
    void SetMarket(const MarketModel& model);

    // Event 2 in the next queued reply; a client of the same id is replaced.
    void AddClient(const ClientRecord& client);
    // Event 104 in the next queued reply; a union of the same id is replaced.
    void AddUnion(const UnionRecord& record);
    // Event 18 in the next queued reply; the fields present change the kept
    // client (a client not kept is sent all the same).
    void ChangeClient(const ClientChange& change);
    // Event 19 in the next queued reply; the client is no longer kept.
    void WithdrawClient(uint32_t id);

    std::vector<ClientRecord> Clients() const;
    std::vector<UnionRecord> Unions() const;

private:
    // Called with m_lock held: the main service's lock is taken after it, never before.
    void UpdateSnapshot() QXA_REQUIRES(m_lock);

    MainService& m_main;
    mutable platform::Mutex m_lock;
    AccountsModel m_accounts QXA_GUARDED_BY(m_lock);
    std::vector<ClientRecord> m_clients QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
