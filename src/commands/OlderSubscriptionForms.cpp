/*
 * Changes market-data subscriptions in two ways: in bulk for the whole market, or for the
 * all-trades of one security. The bulk form reads three flags, has the cache collect the
 * subscriptions and sends them at once. The single form finds the security by id or by board and
 * code, then records a change through a SubscriptionSink without sending it. Each form has a
 * version over the cache and a callback or sink, and one over a CommandContext that supplies the
 * live session. In the look-ups 65535 stands for "no such id".
 */
#include "commands/OlderSubscriptionForms.h"

#include <tinyxml.h>

#include <sstream>

#include "cache/ops/SecurityOps.h"
#include "cache/ops/SubscriptionCollect.h"
#include "cache/stores/TSCache.h"
#include "commands/InstrumentResolver.h"
#include "dispatcher/CommandContext.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

using namespace platform::literals;

namespace {

// A present attribute is the word "true" or "false".
bool ReadFlag(const TiXmlElement& command, const char* name, bool& value) {
    const char* text = command.Attribute(name);
    if (!text) {
        // Absent means true, so a command with no attributes at all asks for all three kinds.
        value = true;
        return true;
    }
    // With boolalpha the stream takes the words only, in lower case: "1", "True" and an empty text
    // all fail.
    std::istringstream in(text);
    in >> std::boolalpha >> value;
    return !in.fail();
}

bool ChangeAllTrades(const SubscriptionSink& sink, const CSecurityData& security, std::string& error, bool subscribe) {
    const uint16_t board = security.GetPrimaryBoardId();
    // Without a primary board there is nothing to attach the subscription to, so no change reaches
    // the sink.
    if (board == 65535) {
        error = u8"Не найден main-борд"_w1251;
        return false;
    }
    CUniSec change(security.m_byMarket, FixedCharsView(security.m_code), security.m_wSymbol, board);
    // The value is a signed change, not a state: 1 switches the all-trades on and -1 switches them
    // off.
    change.allTrades = subscribe ? 1 : -1;
    // Only the update callback is used; the sink's send is left to whoever sends next.
    sink.update(change);
    return true;
}

SubscriptionSink SessionSink(CTSClient& client) {
    // Both working callbacks refer to the client by reference, so the sink is valid only as long
    // as the client. The third one discards its text.
    return SubscriptionSink{[&client](const CUniSec& change) { UpdateSubscription(client, change); },
                            [&client] { return Subscribe(client, false) == 0; }, [](std::string_view) {}};
}

}  // namespace

bool SubscribeAll(const TiXmlElement& command, CTSCache& cache, const std::function<bool()>& send, std::string& out) {
    bool quotes = true, quotations = true, allTrades = true;
    if (!ReadFlag(command, "quotes", quotes)) {
        out = "Failed to read 'quotes' attribute";
        return false;
    }
    if (!ReadFlag(command, "quotation", quotations)) {
        out = "Failed to read 'quotation' attribute";
        return false;
    }
    if (!ReadFlag(command, "alltrades", allTrades)) {
        out = "Failed to read 'alltrades' attribute";
        return false;
    }
    // Tested after all three reads, so a malformed attribute is reported in preference to an empty
    // request.
    if (!quotes && !quotations && !allTrades) {
        out = "Nothing to subscribe";
        return false;
    }
    // Collecting finishes before the send starts, so everything gathered is there to go out
    // together.
    cache.Write([&](CacheStores& s) { return CollectSubscriptions(s, quotes, quotations, allTrades); });
    return send();
}

bool SubscribeAll(CommandContext& context, const TiXmlElement& command, std::string& out) {
    CTSClient& client = context.TradeClient();
    // The pending list is the trade client's to change, under its lock.
    CWriteGuard guard(client.GetLock());
    // Subscribe reports success as 0, which the callback turns into true.
    return SubscribeAll(
        command, context.Cache(), [&client] { return Subscribe(client, false) == 0; }, out);
}

bool ChangeAllTradesBySecId(const TiXmlElement& element, CTSCache& cache, const SubscriptionSink& sink,
                            std::string& error, bool subscribe) {
    const uint16_t secid = ReadSecIdElement(&element, error);
    // ReadSecIdElement was given `error` for its reason, so nothing is added here.
    if (secid == 65535) return false;
    const std::optional<CSecurityData> security = FindSecurityById(secid, error, cache);
    // When the look-up fails its text is already in `error`, and the short circuit keeps the empty
    // optional from being dereferenced.
    return security && ChangeAllTrades(sink, *security, error, subscribe);
}

bool ChangeAllTradesByCode(const TiXmlElement& element, CTSCache& cache, const SubscriptionSink& sink,
                           std::string& error, bool subscribe) {
    std::string board, secCode;
    if (!ReadBoardSeccodeElements(&element, board, secCode, error)) return false;
    const uint16_t boardId = cache.Read([&](const CacheStores& s) { return s.lists.FindBoardByCode(board.c_str()); });
    if (boardId == 65535) return false;
    // The named board serves to find the security; ChangeAllTrades then subscribes the security's
    // primary board, which may be a different one.
    const std::optional<CSecurityData> security = FindSecurityByCode(board, secCode, error, cache);
    return security && ChangeAllTrades(sink, *security, error, subscribe);
}

bool ChangeAllTradesBySecId(CommandContext& context, const TiXmlElement& element, std::string& error, bool subscribe) {
    return ChangeAllTradesBySecId(element, context.Cache(), SessionSink(context.TradeClient()), error, subscribe);
}

bool ChangeAllTradesByCode(CommandContext& context, const TiXmlElement& element, std::string& error, bool subscribe) {
    return ChangeAllTradesByCode(element, context.Cache(), SessionSink(context.TradeClient()), error, subscribe);
}

std::optional<CSecurityData> FindSecurityById(uint16_t secid, std::string& error, CTSCache& cache) {
    // The security is returned by value, so the caller can use it after the cache read has ended.
    std::optional<CSecurityData> security =
        cache.Read([&](const CacheStores& s) { return s.securities.GetSecurityData(secid); });
    if (!security) error = "Cannot find security (secid=" + std::to_string(secid) + ")";
    return security;
}

std::optional<CSecurityData> FindSecurityByCode(const std::string& board, const std::string& secCode,
                                                std::string& error, CTSCache& cache) {
    std::optional<CSecurityData> security =
        cache.Read([&](const CacheStores& s) { return GetSecurityByCode(s, secCode, "", board); });
    if (!security)
        error =
            std::string(u8"Не удалось получить инструмент ('seccode'="_w1251) + secCode + ", 'board='" + board + ")";
    return security;
}

}  // namespace qxa
