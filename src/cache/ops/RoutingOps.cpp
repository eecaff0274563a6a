/*
 * Answers routing questions by going from the client's record to its routing group and asking the
 * routing store for that group's schemes, texts or ids. The by-code functions first turn the code
 * into a client id and then follow the same path. Automatic routing is settled before the client
 * is looked up, so it needs no record.
 */
#include "cache/ops/RoutingOps.h"

#include <array>
#include <cstring>

namespace qxa {

namespace {

constexpr uint32_t kNoClient = 0xFFFFFFFFu;
constexpr std::size_t kClientCodeMax = 12;

uint32_t ClientIdOf(const CacheStores& stores, std::string_view code) {
    // An empty code and a code not found both give kNoClient, which the callers hand on to
    // clients.Find; it must stay an id that no client has.
    if (code.empty()) return kNoClient;
    const std::optional<CClient> client = stores.clients.FindClientByCode(code.substr(0, kClientCodeMax));
    return client ? client->m_id : kNoClient;
}

}  // namespace

bool GetRoutingSchemesFor(const CacheStores& stores, uint16_t secid, uint32_t client, bool startupDone,
                          CRoutingSchemeList& out) {
    if (!stores.securities.Get(secid) || !startupDone) return false;
    const CClient* record = stores.clients.Find(client);
    return record && stores.routing.GetRoutingSchemes(record->m_routingScheme, out);
}

std::optional<std::string> GetRoutingText(const CacheStores& stores, uint32_t client, uint8_t scheme) {
    std::array<char, 13> text{};
    if (scheme == CRoutingSchemes::kAutoRouting) {
        stores.routing.GetGroupRoutingText(0, scheme, text);
        return std::string(text.data());
    }
    const CClient* record = stores.clients.Find(client);
    if (!record || !stores.routing.GetGroupRoutingText(record->m_routingScheme, scheme, text)) return std::nullopt;
    // Ends the text within the array's 13 bytes, so building the string stops there even when the
    // look-up filled them all.
    text.back() = 0;
    return std::string(text.data());
}

std::optional<std::string> GetRoutingTextByCode(const CacheStores& stores, std::string_view clientCode,
                                                uint8_t scheme) {
    return GetRoutingText(stores, ClientIdOf(stores, clientCode), scheme);
}

uint8_t GetRoutingIdByCode(const CacheStores& stores, std::string_view clientCode, const char* text) {
    // Automatic routing is every client's, known or not.
    if (text != nullptr && std::strcmp(text, "Auto") == 0) return CRoutingSchemes::kAutoRouting;
    const CClient* record = stores.clients.Find(ClientIdOf(stores, clientCode));
    return record ? stores.routing.GetGroupRoutingId(record->m_routingScheme, text) : 0;
}

}  // namespace qxa
