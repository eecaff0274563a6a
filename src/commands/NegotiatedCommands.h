#pragma once
// The negotiated-deal order command (see CommandHandler for the contract):
//   newrpsorder: an order for one security addressed to a counterparty firm,
//     with a match reference; it runs in the order command frame and answers
//     with the `transactionid` of the accepted transaction.
// Also the steps it shares with the REPO order commands: the parties and
// references of the deal, its amounts, and the send and answer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "commands/OrderCommandFrame.h"
#include "model/SecurityData.h"
#include "model/Transaction.h"

namespace qxa {

class CommandContext;

// A negotiated deal being built: its transaction, its instrument and the
// broker reference as the command gave it (sent, or kept as a note).
struct NegotiatedDeal {
    CTransaction transaction;
    std::unique_ptr<ResolvedInstrument> instrument;
    std::string brokerRef;

    COrderBody& Body() { return transaction.order; }
    const CSecurityData& Security() const { return instrument->security; }
    uint16_t Board() const { return transaction.order.boardId; }
};

// The transaction of `kind` on the command's instrument; false with the
// resolver's text in `output`.
bool StartDeal(const TiXmlElement& command, const OrderCommandEnv& env, uint8_t kind, NegotiatedDeal& deal,
               std::string& output);
// `client`, `buysell`, `cpfirmid`, `matchref` and `brokerref`, in that order.
// A code or text longer than its field is refused, never cut.
bool ReadDealParties(const TiXmlElement& command, const OrderCommandEnv& env, NegotiatedDeal& deal,
                     std::string& output);
// `price`, unsigned, with the decimals and step of the deal's board.
bool ReadDealPrice(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output);
// `quantity`, lots of 0 to 4294967295.
bool ReadDealQuantity(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output);
// `settlecode` and then `refundrate` (2 decimals), both optional.
bool ReadDealSettlement(const TiXmlElement& command, NegotiatedDeal& deal, std::string& output);

// An unsigned decimal element and its refusals: `missing` null makes it optional.
struct DealAmount {
    const char* name;
    const char* missing;
    const char* notNumber;
    const char* label;  // "label: reason", "label parsing error: reason"
};
// The element's mantissa with `decimals` decimals into `value`; an optional
// element that is absent leaves it as it is.
bool ReadDealAmount(const TiXmlElement& command, const DealAmount& amount, uint8_t decimals, int32_t& value,
                    std::string& output);
// The decimals of the deal's board, else the security's own.
uint8_t DealBoardDecimals(const NegotiatedDeal& deal);

// Sends the deal: the accepted id, or nullopt with the refusal in `output`.
// In notes mode the broker reference becomes the id's note.
std::optional<uint32_t> SendDeal(const OrderCommandEnv& env, NegotiatedDeal& deal, std::string& output);

std::optional<uint32_t> NewRpsOrder(const TiXmlElement& command, const OrderCommandEnv& env, std::string& output);

bool NewRpsOrderCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa
