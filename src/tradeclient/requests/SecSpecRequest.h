#pragma once
// The security details request: the full records of the securities a
// command asks about.
#include <cstdint>
#include <optional>
#include <vector>

namespace qxa {

class CTSClient;

// With the session established and the first snapshot accepted, asks for
// the details of the held securities among `ids` that do not have
// theirs yet and writes them into the cache's records; the ids, or none
// when the gate is closed (nothing is sent) or the request failed (then the
// request failure handling has ended the session).
std::optional<std::vector<uint16_t>> GetSecSpec(CTSClient& session, const std::vector<uint16_t>& ids);
// The request itself, rounds bounded as the inquiry's. Throws "RQ_SEC_SPEC
// failed" for a failed exchange and "RQ_SEC_SPEC incorrect server response"
// for a reply it cannot read or that names a security the cache lacks.
std::vector<uint16_t> SecSpecRequest(CTSClient& session, const std::vector<uint16_t>& ids);

}  // namespace qxa
