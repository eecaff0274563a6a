/*
 * Takes one security record from the stream through the decoder into the cache, and notes it in
 * the change batch if there is one. A malformed record ends in an exception, a refused one in
 * kNoSecurity.
 */
#include "tradeclient/SecurityReader.h"

#include <stdexcept>
#include <string>

#include "cache/SecurityOps.h"
#include "cache/TSCache.h"
#include "model/MainData.h"
#include "tradeclient/EventReader.h"

namespace qxa {

uint16_t ReadSecurities(CSocketStream& stream, CTSCache& cache, CMainData* batch, const ReaderContext& lists) {
    const CSecurityData record = DecodeSecurityRecord(stream, lists);
    // A refused record never reaches the batch, so the output is not told of a security that the
    // cache turned down.
    if (!cache.Write([&](CacheStores& s) { return PutSecurity(s, record); })) {
        if (lists.log) lists.log("RQ_GET_SECURITIES: security " + std::to_string(record.m_wSymbol) + " refused.");
        return kNoSecurity;
    }
    if (batch) {
        CNewSecurity item;
        item.market = record.m_byMarket;
        item.code = record.m_code;
        item.secid = record.m_wSymbol;
        item.market2 = record.m_byMarket;
        item.shortName = record.m_shortName;
        item.isin = record.m_isin;
        batch->m_NewSecurities.push_back(item);
    }
    return record.m_wSymbol;
}

void ReadSecNewEvent(CEventContext& context) {
    // Counted before reading, so refused records count too.
    ++context.flags.securitiesReceived;
    try {
        ReadSecurities(context.stream, context.host.Cache(), &context.batch, context.readers.Get());
    } catch (const std::runtime_error& e) {
        context.Fail(e.what());
    }
}

}  // namespace qxa
