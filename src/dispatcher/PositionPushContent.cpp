/*
 * Turns cached positions and a calculated union portfolio into messages and hands them to the push
 * callback. The cache, settings and session are reached through callables at the time of each
 * push, so a push works with their current state. For a union, the codes are copied out of the
 * cache first, then the portfolio is calculated, and the message is built from both.
 */
#include "dispatcher/PositionPushContent.h"

#include <string>
#include <vector>

#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "output/SecPositionElement.h"
#include "output/UnitedLimitsMessage.h"
#include "tradeclient/portfolio/UnitedPortfolio.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr uint16_t kPositionsKind = 5;
constexpr uint16_t kUnitedLimitsKind = 0;

}  // namespace

bool PositionPushContent::PushClientPositions(const CClient& client, bool withEquity) {
    const std::string text = WriteSecPositionXml(m_cache(), client, m_settings(), withEquity, m_inquire);
    if (text.empty()) return false;
    m_push(ClientMessage("<positions>" + text + "</positions>", kPositionsKind));
    return true;
}

PositionPushContent::UnitedCalc PositionPushContent::TradeClientCalc(std::function<CTSClient&()> session) {
    // The closure owns the session callable, so it can outlive this call; the session itself is
    // looked up anew at each calculation.
    return [session = std::move(session)](const std::string& unionCode, std::string& error,
                                          std::unique_ptr<CUnitedPortfolio>& result) {
        UnitedPortfolioRequest request;
        request.unionCode = unionCode;
        request.sections = kSectionsAll;
        return CalcUnitedPortfolio(session(), request, error, result);
    };
}

bool PositionPushContent::SendUnitedPositions(uint32_t unionId) {
    // Calling an empty std::function would throw, so a missing calculation is caught here, before
    // the cache is read.
    if (!m_united || !m_settings().enabled) return false;
    std::string unionCode;
    std::vector<std::string> memberCodes;
    m_cache().Read([&](const CacheStores& s) {
        if (const std::optional<CUnionRecord> record = s.unions.GetUnionCategory(unionId))
            unionCode = std::string(record->Code());
        CIdSet members;
        GetUnionMembers(s, unionId, members);
        for (const uint32_t id : members) {  // ascending
            // A member id without a client record is skipped, so there may be fewer codes than
            // members.
            if (const std::optional<CClient> client = s.clients.GetClient(id)) memberCodes.emplace_back(client->Code());
        }
        return 0;
    });
    std::string error;
    std::unique_ptr<CUnitedPortfolio> portfolio;
    const int32_t code = m_united(unionCode, error, portfolio);
    // A zero code alone is not enough: the portfolio is dereferenced below, so a null one also
    // counts as failure.
    if (code != 0 || !portfolio) {
        XCLOG(xclog::warning) << "SendUnitedPositions(union_code=" << unionCode << ") error: " << error;
        return false;
    }
    m_push(ClientMessage(UnitedLimitsMessage(*portfolio, unionCode, memberCodes), kUnitedLimitsKind));
    return true;
}

}  // namespace qxa
