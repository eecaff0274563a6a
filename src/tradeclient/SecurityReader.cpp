#include "tradeclient/SecurityReader.h"

#include <stdexcept>

#include "cache/SecurityOps.h"
#include "cache/TSCache.h"
#include "common/ProcessSwitches.h"
#include "common/TimeZone.h"
#include "model/MainData.h"
#include "tradeclient/EventReader.h"

namespace qxa {

SecurityReadLists SecurityReadListsOf(const CTSCache& cache, std::function<void(const std::string&)> log) {
    SecurityReadLists lists;
    std::array<int32_t, 256> positions;
    positions.fill(-1);
    cache.Read([&](const CacheStores& s) {
        lists.markets = s.lists.Markets();
        lists.secTypes = s.lists.SecTypes();
        lists.boards = s.lists.Boards();
        for (const CSymbolColumn& column : s.lists.SymbolColumns()) {
            if (positions[column.id] < 0) positions[column.id] = s.lists.GetSymbolColumnIndex(column.id);
        }
        lists.systemVersion = s.session.serverSysVersion;
    });
    lists.columnIndex = [positions](uint8_t id) { return positions[id]; };
    lists.english = LanguageSwitch.load() == 1;
    FindTimeZone("UTC", lists.utc);
    lists.now = 0;  // now
    lists.log = std::move(log);
    return lists;
}

uint16_t ReadSecurities(CSocketStream& stream, CTSCache& cache, CMainData* batch, const SecurityReadLists& lists) {
    const CSecurityData record = DecodeSecurityRecord(stream, lists);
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
    ++context.flags.securitiesReceived;
    IEventLoopHost& host = context.host;
    const SecurityReadLists lists =
        SecurityReadListsOf(host.Cache(), [&host](const std::string& line) { host.LogLine() << line; });
    try {
        ReadSecurities(context.stream, host.Cache(), &context.batch, lists);
    } catch (const std::runtime_error& e) {
        context.Fail(e.what());
    }
}

}  // namespace qxa
