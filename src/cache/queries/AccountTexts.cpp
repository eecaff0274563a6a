/*
 * Chooses between a client's own code or name and its union's, and builds account lists and flat
 * client records on that choice. GetAccountText starts from a security and a client held in the
 * stores, GetUnionText from a market, a kind and a union id. The single-string getters go through
 * AccountText, which adds fallbacks for a missing security. Texts are copied into strings or fixed
 * arrays, so the results do not point into the stores.
 */
#include "cache/queries/AccountTexts.h"

#include "common/CurrencyDict.h"
#include "model/FixedChars.h"

namespace qxa {

std::optional<CAccountText> GetAccountText(const CacheStores& stores, uint16_t secid, uint32_t clientId, bool code,
                                           bool checkMarket) {
    const CSecurity* security = stores.securities.Get(secid);
    const CClient* client = stores.clients.Find(clientId);
    if (!security || !client) return std::nullopt;
    // Union id 0 means the client has no union. An id missing from the union table ends in the
    // client's own text as well.
    if (client->m_unionId != 0) {
        if (const CUnionEntry* entry = stores.unions.table.Find(client->m_unionId)) {
            // FindClient needs a place for the member it picks; only its yes or no is used here.
            int64_t chosen = kNoChoice;
            if (!checkMarket ||
                entry->FindClient(security->m_byMarket, security->m_bySecType, chosen, security->m_classLetter)) {
                return CAccountText{std::string(code ? entry->Code() : entry->Name()), true};
            }
        }
    }
    return CAccountText{std::string(code ? client->Code() : client->Name()), false};
}

// The caller supplies the fallback, as no client is looked up here; isUnion tells which of the two
// texts came back.
CAccountText GetUnionText(const CacheStores& stores, uint8_t secMarket, uint8_t secKind, uint32_t unionId,
                          std::string_view fallback, bool code, char classLetter, bool check) {
    if (const CUnionEntry* entry = stores.unions.table.Find(unionId)) {
        int64_t chosen = kNoChoice;
        if (!check || entry->FindClient(secMarket, secKind, chosen, classLetter)) {
            return CAccountText{std::string(code ? entry->Code() : entry->Name()), true};
        }
    }
    return CAccountText{std::string(fallback), false};
}

namespace {

std::string AccountText(const CacheStores& stores, uint32_t clientId, bool unionAware, uint16_t secid, bool code) {
    const CClient* client = stores.clients.Find(clientId);
    if (!client) return {};
    const std::string own(code ? client->Code() : client->Name());
    if (!unionAware) return own;
    if (secid != kNoSecurityGiven) {
        // The client is known to be held, so this fails only when the security is not. A union
        // that does not pass the market check therefore gives the client's own text at once,
        // without reaching the union lookup below.
        if (auto text = GetAccountText(stores, secid, clientId, code, true)) return std::move(text->text);
    }
    // Reached with no security given or with one not held. The union's text is then taken without
    // any market check: a client whose union has two members able to trade a security gets its own
    // code with that security, but the union's code without one.
    if (const CUnionEntry* entry = stores.unions.table.Find(client->m_unionId)) {
        return std::string(code ? entry->Code() : entry->Name());
    }
    return own;
}

}  // namespace

std::string GetAccountCode(const CacheStores& stores, uint32_t clientId, bool unionAware, uint16_t secid) {
    return AccountText(stores, clientId, unionAware, secid, true);
}

std::string GetAccountName(const CacheStores& stores, uint32_t clientId, bool unionAware, uint16_t secid) {
    return AccountText(stores, clientId, unionAware, secid, false);
}

// A union id not in the table gives an empty string. A client id is resolved with no security, so
// its union is not checked against a market.
std::string GetAccountCodeById(const CacheStores& stores, uint32_t id, bool idIsUnion, bool unionAware) {
    if (idIsUnion) {
        const CUnionEntry* entry = stores.unions.table.Find(id);
        return entry ? std::string(entry->Code()) : std::string();
    }
    return GetAccountCode(stores, id, unionAware);
}

std::vector<CClientRef> GetTradingAccounts(const CacheStores& stores, uint8_t secMarket, uint8_t secKind,
                                           int64_t clientId, char classLetter, bool unionAware) {
    std::vector<CClientRef> list;
    auto take = [&](const CClient& client) {
        // These filters look at the client itself and come before the union, so a client barred
        // from the security is not listed under its union either.
        if (client.m_tradingFlag == 0 || client.m_accountType > 1) return;
        if (!client.IsSecurityAllowed(secMarket, secKind, classLetter)) return;
        if (unionAware) {
            // The client code passed as fallback goes unused: when the text is not the union's,
            // the entry is built from the client record below.
            const CAccountText text =
                GetUnionText(stores, secMarket, secKind, client.m_unionId, client.Code(), true, classLetter, true);
            if (text.isUnion) {
                // The entry shows the union's text and id but also keeps the id of the client it
                // stands for.
                list.emplace_back(text.text, client.m_unionId, client.m_id);
                return;
            }
        }
        list.push_back(CClientRef::FromClient(&client));
    };
    // The 64-bit id leaves room for a negative "all clients" beside the full unsigned 32-bit
    // range. A single id that is not held gives an empty list.
    if (clientId < 0) {
        for (const CClient& client : stores.clients.All()) take(client);
    } else if (const CClient* client = stores.clients.Find(static_cast<uint32_t>(clientId))) {
        take(*client);
    }
    return list;
}

namespace {

std::string_view MoneyCode(uint8_t moneyId) {
    CCurrencyDict& dict = CurrencyDictionary();
    const int32_t index = CCurrencyDict::FromTableIndex(moneyId);
    // An id that maps to no valid dictionary index gives an empty code and is not passed to
    // GetCode.
    if (!dict.IsValidIndex(index)) return {};
    const char* code = dict.GetCode(index, false);
    return code ? std::string_view(code) : std::string_view();
}

}  // namespace

CClientInfo CopyToClientInfo(const CacheStores& stores, const CClient& client) {
    CClientInfo info;
    info.code = client.m_code;
    info.name = client.m_name;
    info.tradingFlag = client.m_tradingFlag;
    info.kind = client.m_kind;
    info.accountType = client.m_accountType;
    info.moneyId = client.m_moneyId;
    info.marketBits = client.GetMarketBits();
    // Without a union in the table, both union fields keep the defaults of a new record.
    if (const CUnionEntry* entry = stores.unions.table.Find(client.m_unionId)) {
        SetFixedChars(info.unionCode, entry->Code());
        SetFixedChars(info.unionName, entry->Name());
    }
    SetFixedChars(info.moneyCode, MoneyCode(client.m_moneyId), 4);
    info.routingScheme = client.m_routingScheme;
    return info;
}

CClientInfoShort CopyToClientInfoShort(const CacheStores& stores, const CClient& client) {
    // Built from the full record so that union and money codes are worked out in one place; a
    // change there shows in both forms.
    const CClientInfo info = CopyToClientInfo(stores, client);
    CClientInfoShort out;
    out.code = info.code;
    out.tradingFlag = info.tradingFlag;
    out.kind = info.kind;
    out.marketBits = info.marketBits;
    out.unionCode = info.unionCode;
    out.moneyCode = info.moneyCode;
    out.routingScheme = info.routingScheme;
    return out;
}

}  // namespace qxa
