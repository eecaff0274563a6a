/*
 * Turns a client code, a union code or both into one client id. The public function chooses a
 * resolver by which codes are given and runs it inside a single cache read, so the client and
 * union lookups see the same state. The resolvers report an Outcome instead of throwing, and a
 * refusal becomes an exception with its message once the read is over.
 */
#include "commands/ClientResolution.h"

#include <string_view>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "platform/Cp1251Literal.h"

namespace qxa {

using namespace platform::literals;

namespace {

// What a resolution found; it is thrown after the cache's lock is released.
enum class Outcome {
    Found,
    NothingNamed,
    UnknownClient,
    UnknownUnion,
    NoFittingAccount,
    AmbiguousAccount,
    NotInUnion,
};

// The id is meaningful only with Found; Refused pairs every other outcome with kNoClient.
struct Resolution {
    Outcome outcome = Outcome::Found;
    uint32_t clientId = kNoClient;
};

Resolution Refused(Outcome outcome) { return Resolution{outcome, kNoClient}; }
Resolution Found(uint32_t clientId) { return Resolution{Outcome::Found, clientId}; }

bool IsGiven(const char* code) { return code && *code; }

Resolution ResolveClient(const CacheStores& stores, std::string_view clientCode) {
    const std::optional<CClient> client = stores.clients.FindClientByCode(clientCode);
    return client ? Found(client->m_id) : Refused(Outcome::UnknownClient);
}

// The one member of the union that may trade the security.
Resolution ResolveUnion(const CacheStores& stores, std::string_view unionCode, const CSecurityData& security) {
    const uint32_t unionId = stores.unions.GetUnionByCode(unionCode);
    // GetUnionByCode answers 0 for an empty, overlong or unheld code, so all three end as an
    // unknown union.
    if (unionId == 0) return Refused(Outcome::UnknownUnion);
    CIdSet members;
    GetUnionMembers(stores, unionId, members);
    // This start value is what an empty union, or one where nobody fits, returns. With members 4
    // and 9, if only 4 fits the result is 4; if both fit, the second one turns it into
    // AmbiguousAccount.
    Resolution fitting = Refused(Outcome::NoFittingAccount);
    for (const uint32_t memberId : members) {
        // A member the client table lacks is tested as a client of no market.
        const CClient client = stores.clients.GetClient(memberId).value_or(CClient{});
        const auto derivatives = static_cast<uint8_t>(client.m_derivativesAccount[0]);
        if (!security.IsAllowedForClientMarket(client.m_market, derivatives, client.ClassFilter())) continue;
        // A second fit settles the answer, so the remaining members are not tested.
        if (fitting.outcome == Outcome::Found) return Refused(Outcome::AmbiguousAccount);
        fitting = Found(memberId);
    }
    return fitting;
}

Resolution ResolveClientInUnion(const CacheStores& stores, std::string_view clientCode, std::string_view unionCode) {
    const std::optional<CClient> client = stores.clients.FindClientByCode(clientCode);
    // The client is checked first: when both codes are unknown, the client is the one reported.
    if (!client) return Refused(Outcome::UnknownClient);
    const uint32_t unionId = stores.unions.GetUnionByCode(unionCode);
    if (unionId == 0) return Refused(Outcome::UnknownUnion);
    CIdSet members;
    GetUnionMembers(stores, unionId, members);
    // Membership is enough here. The security is not tested, because the account was named
    // explicitly.
    return IsInIdSet(members, client->m_id) ? Found(client->m_id) : Refused(Outcome::NotInUnion);
}

[[noreturn]] void Throw(Outcome outcome) {
    // An unknown union has its own exception type; every other refusal is a ClientNotFound and
    // differs only in its text.
    switch (outcome) {
        case Outcome::UnknownClient: throw cache::ClientNotFound(std::string(u8"Неизвестный код клиента"_w1251));
        case Outcome::UnknownUnion: throw cache::UnionNotFound(std::string(u8"Неизвестный код юниона"_w1251));
        case Outcome::NoFittingAccount:
            throw cache::ClientNotFound(std::string(u8"Нет подходящего торгового счёта"_w1251));
        case Outcome::AmbiguousAccount:
            throw cache::ClientNotFound(
                std::string(u8"Неоднозначность торгового счёта. Нужно явно указать код клиента"_w1251));
        case Outcome::NotInUnion: throw cache::ClientNotFound(std::string(u8"Клиент не соответствует юниону"_w1251));
        // NothingNamed leaves the switch for the throw below it. Found is listed for completeness,
        // as the caller calls Throw only for other outcomes.
        case Outcome::NothingNamed:
        case Outcome::Found: break;
    }
    throw cache::ClientNotFound(std::string(u8"Должен быть указан клиент и/или юнион"_w1251));
}

}  // namespace

uint32_t ResolveClientUnion(const CTSCache& cache, const char* clientCode, const char* unionCode,
                            const CSecurityData& security) {
    const bool client = IsGiven(clientCode);
    const bool group = IsGiven(unionCode);
    const Resolution resolution = cache.Read([&](const CacheStores& stores) {
        // The case with both codes must come first, since either single test would also accept it
        // and ignore the other code.
        if (client && group) return ResolveClientInUnion(stores, clientCode, unionCode);
        if (client) return ResolveClient(stores, clientCode);
        if (group) return ResolveUnion(stores, unionCode, security);
        return Refused(Outcome::NothingNamed);
    });
    if (resolution.outcome != Outcome::Found) Throw(resolution.outcome);
    return resolution.clientId;
}

}  // namespace qxa
