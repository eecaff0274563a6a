#pragma once
// The risk templates the clients' categories use, fetched with RQ_INQUIRE_UT
// piece by piece into the session's template store.
#include <cstdint>
#include <functional>
#include <vector>

namespace qxa {

class CTSClient;
struct CCategoryTables;

// The ids to fetch, ascending without repeats: every template a union or
// client category in use names (users above 0, category and template not 0)
// that is asked for or whose flag byte is not 0 (missing, stale or damaged).
std::vector<uint8_t> SelectTemplates(const CCategoryTables& categories, const std::vector<uint8_t>& asked,
                                     const std::function<uint8_t(uint8_t id)>& flagByte);

// Marks stale in the store the templates the server announced as changed,
// selects (the list: ids asked for, emptied), fetches and stores each, then
// empties what is still stale. Nothing is sent when nothing is selected.
// Throws "RQ_INQUIRE_URT failed" after logging it with the stream's trace
// when an exchange fails; the templates stored before stay.
void InquireUTRequest(CTSClient& session, std::vector<uint8_t>& list);

}  // namespace qxa
