#pragma once
// A client's venues: its routing group (the client record's scheme byte)
// names the schemes it may route by, each with its text. They take the
// stores, not the cache: the caller holds the cache's lock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cache/stores/CacheStores.h"

namespace qxa {

// The schemes of the client's group for the security; false when the security
// or the client is unknown, the library's start-up has not run, or the group
// has no list.
bool GetRoutingSchemesFor(const CacheStores& stores, uint16_t secid, uint32_t client, bool startupDone,
                          CRoutingSchemeList& out);
// The text of a scheme for the client: "AUTO" for 240 without any look-up;
// none for an unknown client or a scheme its group does not have.
std::optional<std::string> GetRoutingText(const CacheStores& stores, uint32_t client, uint8_t scheme);
// The same by the client's code (cut to 12 characters); an empty or unknown
// code finds only "AUTO".
std::optional<std::string> GetRoutingTextByCode(const CacheStores& stores, std::string_view clientCode, uint8_t scheme);
// The scheme of the text in the client's group; "Auto" is 240 without any
// look-up, for any code. 0 when none.
uint8_t GetRoutingIdByCode(const CacheStores& stores, std::string_view clientCode, const char* text);

}  // namespace qxa
