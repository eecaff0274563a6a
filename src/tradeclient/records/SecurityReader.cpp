/*
 * Takes one security record from the stream through decoding into the cache and, once the cache
 * has accepted it, into the batch's list of new securities. The event entry point runs the same
 * path and turns a thrown label into a failed event.
 */
#include "tradeclient/records/SecurityReader.h"

#include <stdexcept>
#include <string>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "cache/events/MainData.h"
#include "tradeclient/events/EventReader.h"

namespace qxa {

uint16_t ReadSecurities(CSocketStream& stream, CTSCache& cache, CMainData* batch, const ReaderContext& lists) {
    CSecurityData record = DecodeSecurityRecord(stream, lists);
    const uint16_t secid = record.m_wSymbol;
    // What the batch announces is taken before the cache takes the record.
    CNewSecurity item;
    item.market = record.m_byMarket;
    item.code = record.m_code;
    item.secid = secid;
    item.market2 = record.m_byMarket;
    item.shortName = record.m_shortName;
    item.isin = record.m_isin;
    // The record is moved away here, so only the copies of its fields are used afterwards. A
    // refusal leaves the batch untouched.
    if (!cache.Write([&](CacheStores& s) { return PutSecurity(s, std::move(record)); })) {
        if (lists.log) lists.log("RQ_GET_SECURITIES: security " + std::to_string(secid) + " refused.");
        return kNoSecurity;
    }
    if (batch) batch->m_NewSecurities.push_back(item);
    return secid;
}

void ReadSecNewEvent(CEventContext& context) {
    // Counted before the read, so a record that fails still counts as received.
    ++context.flags.securitiesReceived;
    try {
        ReadSecurities(context.stream, context.host.Cache(), &context.batch, context.readers.Get());
    } catch (const std::runtime_error& e) {
        context.Fail(e.what());
    }
}

}  // namespace qxa
