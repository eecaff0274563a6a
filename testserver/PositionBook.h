#pragma once
// The clients' positions the test server keeps: money by client, money id and
// register, securities by client, security and register, each an opening
// balance with what was bought and sold since (money in hundredths, securities
// in pieces), the derivatives money and the memberships in aggregate clients.
// The market file's `<money>` section fills it; without that section nothing is
// kept and fills change nothing. A session's snapshot reports the positions as
// they stand; an own trade moves its client's security and money position of
// register 1 and reports both; the holdings and limits requests read it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Mutex.h"
#include "testserver/EventEncoders.h"
#include "testserver/HoldingsReplies.h"
#include "testserver/MarketModel.h"

namespace qxa {

namespace testserver {

struct HeldFigures {
    int64_t opening = 0;
    int64_t bought = 0;  // money: paid out
    int64_t sold = 0;    // money: received
};

struct HoldingsAnswer {
    std::optional<HoldingsMoney> money;
    std::vector<HoldingRecord> records;
};

class PositionBook {
public:
    void SetMarket(const MarketModel& model);

    // The position events a snapshot carries, one each: the money positions,
    // the security positions (an initial one as event 108), the operations
    // values, the derivatives money, the memberships and the derivatives session.
    std::vector<EventBytes> SnapshotEvents() const;

    // An own trade of `lots` at `value` hundredths: the client's security
    // position gains the pieces bought or sold, its money position (the
    // security's money id, else the client's) what was paid or received. The
    // two position events after the change; none when nothing is kept.
    // A future or an option moves the security position alone (the holdings
    // request reports it) and sends no event: it pays no price.
    EventBytes ApplyTrade(uint32_t client, uint16_t security, char side, int64_t lots, int64_t value);
    // The derivatives session an own trade of a future or an option carries;
    // none for other securities or when the market file names no session.
    std::optional<int32_t> DerivativesSessionOf(uint16_t security) const;

    // The derivatives positions (futures and options) of the client and of the
    // clients counted in it; the money block for kind 0 and all securities.
    HoldingsAnswer Holdings(uint32_t client, uint8_t kind, uint16_t security) const;
    // The limits of the client, then of the clients counted in it.
    std::vector<LimitRecord> Limits(uint32_t client) const;
    uint32_t PageSize() const;
    uint16_t StartupFlags() const;

    // What the server holds, for the tests.
    std::optional<HeldFigures> Money(uint32_t client, uint8_t moneyId, uint8_t reg = 1) const;
    std::optional<HeldFigures> Security(uint32_t client, uint16_t security, uint8_t reg = 1) const;

private:
    struct Held {
        HeldFigures figures;
        std::string averagePrice;
        bool initial = false;
        std::optional<int64_t> operations;
    };
    using MoneyKey = std::tuple<uint32_t, uint8_t, uint8_t>;      // client, money id, register
    using SecurityKey = std::tuple<uint32_t, uint16_t, uint8_t>;  // client, security, register

    uint8_t MoneyIdOf(uint32_t client, uint8_t currency) const QXA_REQUIRES(m_lock);
    std::vector<uint32_t> CountedIn(uint32_t client) const QXA_REQUIRES(m_lock);
    int64_t MoneyBalance(uint32_t client, uint8_t moneyId) const QXA_REQUIRES(m_lock);
    EventBytes MoneyEvent(const MoneyKey& key, const Held& held) const QXA_REQUIRES(m_lock);
    EventBytes SecurityEvent(const SecurityKey& key, const Held& held) const QXA_REQUIRES(m_lock);

    mutable platform::Mutex m_lock;  // a leaf: nothing else is taken under it
    bool m_kept QXA_GUARDED_BY(m_lock) = false;
    uint32_t m_pageSize QXA_GUARDED_BY(m_lock) = kDefaultPageSize;
    uint16_t m_startupFlags QXA_GUARDED_BY(m_lock) = 0;
    std::map<uint16_t, SecurityRecord> m_securities QXA_GUARDED_BY(m_lock);
    std::map<uint32_t, uint8_t> m_clientMoney QXA_GUARDED_BY(m_lock);
    std::map<MoneyKey, Held> m_money QXA_GUARDED_BY(m_lock);
    std::map<SecurityKey, Held> m_held QXA_GUARDED_BY(m_lock);
    std::map<uint32_t, DerivativesMoneyRecord> m_derivatives QXA_GUARDED_BY(m_lock);
    std::vector<MembershipRecord> m_members QXA_GUARDED_BY(m_lock);
    std::optional<int32_t> m_session QXA_GUARDED_BY(m_lock);
};

}  // namespace testserver

}  // namespace qxa
