/*
 * Keeps a set of position maps that is filled from the market model, moved by own trades and read
 * back as events, holdings and limits. SetMarket replaces the whole state, ApplyTrade changes one
 * security entry and, for spot securities, one money entry, and the readers work out balances from
 * opening, bought and sold at the moment of the call. The public methods take m_lock themselves
 * and the private helpers expect it to be held, so a public method must not be called from inside
 * another one.
 */
#include "testserver/PositionBook.h"

#include <algorithm>
#include <cmath>

#include "testserver/PositionEvents.h"
#include "testserver/SecurityEvents.h"

namespace qxa {

namespace testserver {

namespace {

constexpr uint8_t kTradeRegister = 1;  // "T0": trades without a settlement code
constexpr uint8_t kKindFuture = 4;
constexpr uint8_t kKindOption = 5;

bool IsDerivative(const SecurityRecord& s) { return s.type == kKindFuture || s.type == kKindOption; }
constexpr uint8_t kDefaultMoney = 1;
constexpr uint8_t kHoldingsMoneyKind = 0;
constexpr double kHundredths = 100.0;

// Money as opening - paid + received; securities as opening + bought - sold.
int64_t MoneyBalanceOf(const HeldFigures& f) { return f.opening - f.bought + f.sold; }
// With opening 10, bought 5 and sold 3 this gives 12 pieces, while MoneyBalanceOf gives 8 for the
// same figures: a purchase adds pieces but takes money away.
int64_t PiecesOf(const HeldFigures& f) { return f.opening + f.bought - f.sold; }

// Bought and sold travel as a pair: if either is non-zero both bits are set, so bought 5 and sold
// 0 gives mask 0xD and a zero is sent for sold. A position nobody traded carries its opening
// alone, mask 0x1.
AssetRegister Register(uint8_t number, const HeldFigures& f) {
    AssetRegister r;
    r.number = number;
    r.mask = kFigureOpening;
    if (f.bought != 0 || f.sold != 0) r.mask |= kFigureBought | kFigureSold;
    r.opening = f.opening;
    r.bought = f.bought;
    r.sold = f.sold;
    return r;
}

}  // namespace

// Starts from nothing each time: trades applied since the last call are dropped with the old maps.
// One lock covers the whole refill, so no reader meets a half-filled book.
void PositionBook::SetMarket(const MarketModel& model) {
    platform::MutexLock g(m_lock);
    m_kept = model.positions.kept;
    m_pageSize = model.positions.pageSize;
    m_startupFlags = model.startupFlags;
    m_securities.clear();
    for (const SecurityRecord& s : model.securities) m_securities[s.id] = s;
    // Must be filled before the money loop below, because MoneyIdOf looks here for records that
    // name no currency.
    m_clientMoney.clear();
    for (const ClientRecord& c : model.clients) m_clientMoney[c.id] = c.currency;
    m_money.clear();
    for (const MoneyRecord& x : model.money) {
        // Records that come to the same key add up. For a client whose currency is 2, one record
        // with currency 0 and another with 2 in the same register become a single entry.
        Held& h = m_money[{x.client, MoneyIdOf(x.client, x.currency), x.reg}];
        // Rounded, not cut: 0.29 * 100 is slightly below 29 in a double, and a plain cast would
        // store 28.
        h.figures.opening += std::llround(x.amount * kHundredths);
    }
    m_held.clear();
    for (const SecurityPositionRecord& x : model.positions.securities) {
        // Repeated records of one key add their quantities, while the last non-empty price and the
        // last given operations value win, and one initial record marks the entire entry as
        // initial.
        Held& h = m_held[{x.client, x.security, x.reg}];
        h.figures.opening += x.quantity;
        if (!x.averagePrice.empty()) h.averagePrice = x.averagePrice;
        h.initial = h.initial || x.initial;
        if (x.operations) h.operations = x.operations;
    }
    m_derivatives.clear();
    for (const DerivativesMoneyRecord& x : model.positions.derivatives) m_derivatives[x.client] = x;
    m_members = model.positions.memberships;
    m_session = model.positions.derivativesSession;
}

// The result is never 0: a given currency is taken as it is, then the client's own, then money id
// 1 for a client that is unknown or has no currency.
uint8_t PositionBook::MoneyIdOf(uint32_t client, uint8_t currency) const {
    if (currency != 0) return currency;
    const auto it = m_clientMoney.find(client);
    return it != m_clientMoney.end() && it->second != 0 ? it->second : kDefaultMoney;
}

// The client itself comes first, then its direct members, each once even if a membership is
// repeated. Members of members are not followed, so memberships that form a circle cannot loop
// here.
std::vector<uint32_t> PositionBook::CountedIn(uint32_t client) const {
    std::vector<uint32_t> clients{client};
    for (const MembershipRecord& m : m_members) {
        if (m.aggregate == client && std::find(clients.begin(), clients.end(), m.client) == clients.end())
            clients.push_back(m.client);
    }
    return clients;
}

// Adds up all registers of one money id; a client without such money has balance 0.
int64_t PositionBook::MoneyBalance(uint32_t client, uint8_t moneyId) const {
    int64_t sum = 0;
    for (const auto& [key, held] : m_money) {
        if (std::get<0>(key) == client && std::get<1>(key) == moneyId) sum += MoneyBalanceOf(held.figures);
    }
    return sum;
}

// One event holds one register, so a client with money in two registers gets two events.
EventBytes PositionBook::MoneyEvent(const MoneyKey& key, const Held& held) const {
    ClientAssetEvent e;
    e.client = std::get<0>(key);
    e.security = kMoneyPosition;
    e.registers.push_back(Register(std::get<2>(key), held.figures));
    // The code names the money whatever the client's own money id is.
    if (const std::string code = MoneyCode(std::get<1>(key)); !code.empty()) e.currency = code;
    return EncodeClientAsset(e, kServerSystemVersion);
}

EventBytes PositionBook::SecurityEvent(const SecurityKey& key, const Held& held) const {
    ClientAssetEvent e;
    e.client = std::get<0>(key);
    e.security = std::get<1>(key);
    e.registers.push_back(Register(std::get<2>(key), held.figures));
    if (!held.averagePrice.empty()) e.averagePrice = held.averagePrice;
    return EncodeClientAsset(e, kServerSystemVersion);
}

// The events follow a fixed order of groups, and within a group the map's key order, so the same
// state gives the same sequence.
std::vector<EventBytes> PositionBook::SnapshotEvents() const {
    platform::MutexLock g(m_lock);
    std::vector<EventBytes> events;
    if (!m_kept) return events;
    for (const auto& [key, held] : m_money) events.push_back(MoneyEvent(key, held));
    for (const auto& [key, held] : m_held) {
        const auto [client, security, reg] = key;
        // Event 108 has room for the opening only. An initial position of 10 with 5 bought since
        // goes out as 108 with 10, then event 59 with opening 10 and bought 5.
        if (!held.initial) {
            events.push_back(SecurityEvent(key, held));
            continue;
        }
        events.push_back(EncodeInitialPosition(client, security, static_cast<int32_t>(held.figures.opening)));
        // What was traded since the opening goes as the position's registers.
        if (held.figures.bought != 0 || held.figures.sold != 0) events.push_back(SecurityEvent(key, held));
    }
    for (const auto& [key, held] : m_held) {
        if (held.operations) events.push_back(EncodeOperations(std::get<0>(key), std::get<1>(key), *held.operations));
    }
    // The optional figures are passed on as they are, so one the market model left out stays out
    // of the event instead of going as 0.
    for (const auto& [client, d] : m_derivatives)
        events.push_back(EncodeDerivativesMoney({client, d.variationMargin, d.marginRequirement, d.financialResult}));
    for (const MembershipRecord& m : m_members) events.push_back(EncodeClientBelongs(m.client, m.aggregate, true));
    if (m_session) events.push_back(EncodeDerivativesSession(*m_session));
    return events;
}

// Returns both events joined in one buffer, or an empty one when nothing is kept, the security is
// unknown or it is a derivative. Buying 3 lots of 10 pieces for 150000 adds 30 to the security's
// bought and 150000 to the money's bought, which lowers the money balance.
EventBytes PositionBook::ApplyTrade(uint32_t client, uint16_t security, char side, int64_t lots, int64_t value) {
    platform::MutexLock g(m_lock);
    EventBytes out;
    const auto s = m_securities.find(security);
    if (!m_kept || s == m_securities.end()) return out;
    const bool buy = side == 'B';
    const int64_t pieces = lots * s->second.lot;
    const SecurityKey securityKey{client, security, kTradeRegister};
    // The first trade in a security creates its entry with opening 0. The reference stays valid
    // below, since the later insertion goes into another map.
    Held& held = m_held[securityKey];
    (buy ? held.figures.bought : held.figures.sold) += pieces;
    // A future or an option pays no price: the spot money stays, and the
    // derivatives position is the holdings request's to tell (the own trade,
    // stamped with the derivatives session, moves the client's own record).
    if (IsDerivative(s->second)) return out;
    // Only currencies 1 to 8 of the security count; anything else is passed as 0, which makes
    // MoneyIdOf fall back to the client's currency.
    const uint8_t moneyId =
        MoneyIdOf(client, s->second.currency >= 1 && s->second.currency <= 8 ? s->second.currency : 0);
    const MoneyKey moneyKey{client, moneyId, kTradeRegister};
    Held& money = m_money[moneyKey];
    (buy ? money.figures.bought : money.figures.sold) += value;
    // Both entries are already updated here, so the events report the figures after the trade.
    const EventBytes a = SecurityEvent(securityKey, held);
    const EventBytes b = MoneyEvent(moneyKey, money);
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

HoldingsAnswer PositionBook::Holdings(uint32_t client, uint8_t kind, uint16_t security) const {
    platform::MutexLock g(m_lock);
    HoldingsAnswer answer;
    // Missing figures become 0 here, and the [] lookups below give 0 for a client with no
    // derivatives record.
    std::map<uint32_t, int64_t> varMargin, margin;
    for (const auto& [id, d] : m_derivatives) {
        varMargin[id] = d.variationMargin.value_or(0);
        margin[id] = d.marginRequirement.value_or(0);
    }
    if (kind == kHoldingsMoneyKind && security == kAllSecurities) {
        // Covers the asked client alone, not those counted in it. With 100000 in hand, a margin
        // requirement of 30000 and a variation margin of 5000, the third figure is 75000.
        const int64_t current = MoneyBalance(client, kDefaultMoney);
        // The money the margin requirement holds is the blocked part.
        answer.money =
            HoldingsMoney{current, margin[client], current + varMargin[client] - margin[client], 0, 0, 0, 0, 0};
    }
    for (const uint32_t c : CountedIn(client)) {
        // One record per security, its registers summed.
        std::map<uint16_t, HeldFigures> sums;
        for (const auto& [key, held] : m_held) {
            const auto [owner, id, reg] = key;
            if (owner != c || (security != kAllSecurities && id != security)) continue;
            const auto s = m_securities.find(id);
            if (s == m_securities.end() || !IsDerivative(s->second)) continue;
            HeldFigures& sum = sums[id];
            sum.opening += held.figures.opening;
            sum.bought += held.figures.bought;
            sum.sold += held.figures.sold;
        }
        for (const auto& [id, f] : sums) {
            HoldingRecord r;
            r.client = c;
            r.security = id;
            r.startNet = f.opening;
            r.todayBuy = f.bought;
            r.todaySell = f.sold;
            // May be negative: opening 4, bought 2 and sold 7 leave -1, a short position.
            r.totalNet = PiecesOf(f);
            answer.records.push_back(r);
        }
    }
    return answer;
}

// An unknown client gets an empty list, while a known one gets a record even if it has no money or
// derivatives entry, with zeros in those places.
std::vector<LimitRecord> PositionBook::Limits(uint32_t client) const {
    platform::MutexLock g(m_lock);
    std::vector<LimitRecord> records;
    if (!m_clientMoney.count(client)) return records;
    for (const uint32_t c : CountedIn(client)) {
        const auto d = m_derivatives.find(c);
        const int64_t vm = d != m_derivatives.end() ? d->second.variationMargin.value_or(0) : 0;
        const int64_t go = d != m_derivatives.end() ? d->second.marginRequirement.value_or(0) : 0;
        const int64_t result = d != m_derivatives.end() ? d->second.financialResult.value_or(0) : 0;
        // Currency 0 asks for the counted client's own money, so records in one answer may be in
        // different currencies.
        const int64_t current = MoneyBalance(c, MoneyIdOf(c, 0));
        LimitRecord r;
        r.client = c;
        r.cbpLimit = current;
        r.cbpUsed = go;
        r.cbpPlanned = current - go;
        r.fobVarMargin = vm;
        // profit, money current, reserve, free, collateral ×3, premium, fee,
        // derivatives margin, margin, pcl margin, options margin, spot limit and its use.
        r.amounts = {result, current, 0, current - go, 0, 0, 0, 0, 0, vm, vm, 0, 0, 0, 0};
        records.push_back(r);
    }
    return records;
}

uint32_t PositionBook::PageSize() const {
    platform::MutexLock g(m_lock);
    return m_pageSize;
}

uint16_t PositionBook::StartupFlags() const {
    platform::MutexLock g(m_lock);
    return m_startupFlags;
}

std::optional<int32_t> PositionBook::DerivativesSessionOf(uint16_t security) const {
    platform::MutexLock g(m_lock);
    const auto s = m_securities.find(security);
    if (!m_session || s == m_securities.end() || !IsDerivative(s->second)) return std::nullopt;
    return m_session;
}

std::optional<HeldFigures> PositionBook::Money(uint32_t client, uint8_t moneyId, uint8_t reg) const {
    platform::MutexLock g(m_lock);
    // The money id is matched exactly, without the fallback of MoneyIdOf; id 0 finds nothing
    // because no entry is stored under it.
    const auto it = m_money.find({client, moneyId, reg});
    if (it == m_money.end()) return std::nullopt;
    return it->second.figures;
}

std::optional<HeldFigures> PositionBook::Security(uint32_t client, uint16_t security, uint8_t reg) const {
    platform::MutexLock g(m_lock);
    const auto it = m_held.find({client, security, reg});
    if (it == m_held.end()) return std::nullopt;
    return it->second.figures;
}

}  // namespace testserver

}  // namespace qxa
