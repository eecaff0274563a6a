#pragma once
// Two older forms of the market-data subscriptions that no command reaches: the
// whole market at once, and the all-trades of one element's security; with the
// look-ups they use.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "commands/MarketDataCommands.h"
#include "model/SecurityData.h"

class TiXmlElement;

namespace qxa {

class CommandContext;
class CTSCache;

// The attributes quotes, quotation and alltrades (each "true" or "false",
// true when absent; each asks for the kind of its name): every board of every
// security without a subscription gets the kinds asked for, then they are sent.
// False with a text for an attribute that is no boolean, "Nothing to subscribe"
// when all three are false, and when the send fails.
bool SubscribeAll(const TiXmlElement& command, CTSCache& cache, const std::function<bool()>& send, std::string& out);
bool SubscribeAll(CommandContext& context, const TiXmlElement& command, std::string& out);

// The all-trades of the security of a "secid" element on its main board, or of
// an element with "board" and "seccode" children, switched on or off (recorded;
// sent with the next send). False with the reason in `error`.
bool ChangeAllTradesBySecId(const TiXmlElement& element, CTSCache& cache, const SubscriptionSink& sink,
                            std::string& error, bool subscribe);
bool ChangeAllTradesByCode(const TiXmlElement& element, CTSCache& cache, const SubscriptionSink& sink,
                           std::string& error, bool subscribe);
bool ChangeAllTradesBySecId(CommandContext& context, const TiXmlElement& element, std::string& error, bool subscribe);
bool ChangeAllTradesByCode(CommandContext& context, const TiXmlElement& element, std::string& error, bool subscribe);

std::optional<CSecurityData> FindSecurityById(uint16_t secid, std::string& error, CTSCache& cache);
std::optional<CSecurityData> FindSecurityByCode(const std::string& board, const std::string& secCode,
                                                std::string& error, CTSCache& cache);

}  // namespace qxa
