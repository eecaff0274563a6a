#pragma once
// The order commands (see CommandHandler for the contract):
//   neworder: an ordinary limit or market order for one client on one security;
//   moveorder: a new price, and on request a new quantity, for a cached order;
//   cancelorder: withdraws an ordinary order;
//   cancelnegdeal: withdraws a negotiated-deal or REPO order;
//   cancelreport4: withdraws a trade report by its id;
//   makeordown: makes a watched conditional order the caller's own.
// The first two run in the order command frame and answer with the
// `transactionid` of the accepted transaction.
#include <cstdint>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "commands/OrderCommandFrame.h"

namespace qxa {

class CommandContext;

// The commands' work, over the cache and the sender; the caller holds the trade
// client's lock.
std::optional<uint32_t> NewOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);
std::optional<uint32_t> MoveOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);
// The cancel of a cached order by its transaction id with the command's kind;
// true with the output untouched when the server accepted it.
bool CancelByTransactionId(const TiXmlElement& command, uint8_t kind, IOrderSender& sender, std::string& output);
// Withdraws the report `reportid`; true with the output untouched when the
// server accepted it.
bool CancelReport(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);
// Success with the server's answer text in an escaped `message` attribute.
bool MakeOrderOwn(const TiXmlElement& command, const CTSCache& cache, IOrderSender& sender, std::string& output);

bool NewOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool MoveOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool CancelOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool CancelNegDealCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool CancelReport4Command(CommandContext& context, TiXmlElement& command, std::string& output);
bool MakeOrderOwnCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa
