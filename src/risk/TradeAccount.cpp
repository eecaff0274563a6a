/*
 * Finds the one account that may trade a security. ResolveTradeAccount takes the client path when
 * a client code is given, with the union code then serving as a check, and the union path when
 * there is a union code alone. Both paths count the union's accounts for the security through
 * FindAccounts and accept a count of exactly one. Failures end in Fail, which gives the same
 * result for all of them, so that the causes differ only in the text.
 */
#include "risk/TradeAccount.h"

#include <optional>

#include "common/ErrorTexts.h"
#include "model/FixedChars.h"

namespace qxa {

namespace {

// The error texts of the resolution.
constexpr uint32_t kCannotTrade = 12;
constexpr uint32_t kUnknownUnion = 13;
constexpr uint32_t kNotInUnion = 14;
constexpr uint32_t kNoAccount = 15;
constexpr uint32_t kAmbiguous = 16;
constexpr uint32_t kUnknownClient = 17;
// The same finding as kUnknownUnion, reported when no client code was given.
constexpr uint32_t kUnknownUnionOnly = 18;
constexpr uint32_t kNothingNamed = 19;

int64_t Fail(uint32_t code, std::string* error) {
    if (error) *error = ErrorCodeText(code);
    return kTradeAccountFailed;
}

// `chosen` is read only when `count` is 1.
struct UnionAccounts {
    int64_t unionId = 0;  // -1: no union of the code
    int64_t chosen = kNoChoice;
    uint32_t count = 0;
};

UnionAccounts FindAccounts(const CacheStores& stores, std::string_view unionCode, const CSecurityData& security) {
    UnionAccounts a;
    a.count = stores.unions.table.FindByCode(unionCode, security.m_byMarket, security.m_bySecType, a.unionId, a.chosen,
                                             security.m_classLetter);
    return a;
}

// The code of the union's member, as the union holds it.
std::optional<std::string_view> MemberCode(const CacheStores& stores, int64_t unionId, int64_t clientId) {
    // Callers must have ruled out a negative id first: -1 would turn into 4294967295 here.
    const CUnionEntry* entry = stores.unions.table.Find(static_cast<uint32_t>(unionId));
    if (!entry) return std::nullopt;
    for (const auto& [code, member] : entry->Members()) {
        // The view points into the union's own entry, so it must be used or copied while the
        // cache's lock is held.
        if (member.clientId == clientId) return std::string_view(code);
    }
    return std::nullopt;
}

int64_t ByClient(const CacheStores& stores, const CSecurityData& security, std::string_view code,
                 std::string_view unionCode, std::string* error) {
    const std::optional<CClient> client = stores.clients.FindClientByCode(code);
    if (!client) return Fail(kUnknownClient, error);
    // Comes before the union checks: a client barred from the security gets error 12 even if the
    // union code is unknown as well.
    if (!security.IsAllowedForClientMarket(client->m_market, static_cast<uint8_t>(client->m_derivativesAccount[0]),
                                           client->ClassFilter()))
        return Fail(kCannotTrade, error);
    if (unionCode.empty()) return client->m_id;
    const UnionAccounts a = FindAccounts(stores, unionCode, security);
    if (a.unionId < 0) return Fail(kUnknownUnion, error);
    // Membership is tested before the count, so an outsider is told so even when the union has no
    // account for the security.
    if (client->m_unionId != a.unionId) return Fail(kNotInUnion, error);
    if (a.count == 1 && a.chosen == client->m_id) return client->m_id;
    // A single account that belongs to another member also counts as ambiguous; only a count of 0
    // gives kNoAccount.
    return Fail(a.count >= 1 ? kAmbiguous : kNoAccount, error);
}

int64_t ByUnion(const CacheStores& stores, const CSecurityData& security, ClientCodeBuffer* clientCode,
                std::string_view unionCode, std::string* error) {
    const UnionAccounts a = FindAccounts(stores, unionCode, security);
    if (a.unionId < 0) return Fail(kUnknownUnionOnly, error);
    if (a.count == 1 && clientCode) {
        const std::optional<std::string_view> code = MemberCode(stores, a.unionId, a.chosen);
        if (code) {
            // The buffer is written on success alone, so it stays empty after a failure. If the
            // member's code is not found, the result is kAmbiguous although the count is 1.
            SetFixedChars(*clientCode, *code, kClientCodeMax);
            return a.chosen;
        }
    }
    return Fail(a.count >= 1 ? kAmbiguous : kNoAccount, error);
}

}  // namespace

int64_t ResolveTradeAccount(const CacheStores& stores, const CSecurityData& security, ClientCodeBuffer* clientCode,
                            std::string_view unionCode, std::string* error) {
    // A missing buffer and an empty one look alike here; they differ only in ByUnion, which needs
    // somewhere to write the code.
    const std::string_view code = clientCode ? FixedCharsView(*clientCode) : std::string_view();
    if (!code.empty()) return ByClient(stores, security, code, unionCode, error);
    if (!unionCode.empty()) return ByUnion(stores, security, clientCode, unionCode, error);
    return Fail(kNothingNamed, error);
}

}  // namespace qxa
