#pragma once
// The sec_position lines of a client's security positions.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ClientRecord.h"
#include "output/PositionSettings.h"

namespace qxa {

struct CacheStores;
class CTSCache;

// One line per register line of each security position, in security id order
// (the registers chosen as for the money lines; a security position is never
// left out for being empty); positions on markets 4 and 5 are the derivatives
// holdings' and are not written. With equity each line also carries the
// position's amount and its value in roubles. A security the cache does not know
// is written with question marks and its id added to `unknown`: the caller has it
// inquired, never from inside the output. Every text is escaped. Read under the
// cache's lock, which the caller holds.
void AppendSecPositions(std::string& out, const CacheStores& stores, const CClient& client, std::string_view unionCode,
                        bool micexRegisters, bool withEquity, std::vector<uint16_t>& unknown);

// Asks the server for the securities waiting in the cache's inquiry set. The
// output cannot reach the trade client itself: the dispatcher binds it.
using SecurityInquiry = std::function<void()>;

// The sec_position lines of the client as one text, empty while position reports
// are off. The securities it found unknown are put in the cache's inquiry set;
// with an inquiry they are asked for at once and the lines written again, else
// the next poll inquires them.
std::string WriteSecPositionXml(CTSCache& cache, const CClient& client, const PositionSettings& settings,
                                bool withEquity, const SecurityInquiry& inquire = {});

// Adds the ids to the cache's securities waiting for an inquiry.
void AddPendingSecurities(CTSCache& cache, const std::vector<uint16_t>& ids);

}  // namespace qxa
