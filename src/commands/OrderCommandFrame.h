#pragma once
// The frame every order command runs in, and the steps the order commands
// share. The frame turns an accepted transaction's id into the answer's
// `transactionid` attribute and logs what escapes the command; the shared steps
// read a transaction id, apply the broker reference or keep it as a note, and
// word a refusal.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "commands/OrderSender.h"
#include "model/OrderBody.h"

namespace qxa {

class CTSCache;

// What an order command works with. The caller holds the trade client's lock.
struct OrderCommandEnv {
    CTSCache& cache;
    IOrderSender& sender;
    // Notes mode: broker references are kept as notes under the transaction id
    // instead of being sent.
    bool notesOn = false;
    std::function<void(const std::string& text, uint32_t transactionId)> addNote;
    // One error record: the exception's text, the command's name, the line.
    std::function<void(std::string_view what, std::string_view name, uint32_t line)> logException;
};

// The command's own work: the accepted transaction's id, or nullopt with the
// message (or nothing) in the output.
using OrderHandler = std::function<std::optional<uint32_t>(std::string& output)>;

// An accepted id, 0 included, answers success with `transactionid="id"` alone;
// anything else answers failure with the handler's output. An exception is
// logged under `name` and answers failure with the output as it was.
bool RunOrderCommand(const OrderCommandEnv& env, std::string_view name, const OrderHandler& handler,
                     std::string& output);

// The `transactionid` child: false with the message when it is missing, not
// digits, or beyond the 32-bit ids.
bool ReadTransactionId(const TiXmlElement& command, uint32_t& id, std::string& message);

// Notes mode takes the reference as a note (any length) and sends none;
// otherwise a text longer than `allowed` or than the body's field is refused
// with "Specified RefLen is too long".
bool ApplyBrokerRef(const OrderCommandEnv& env, const std::string& text, int32_t allowed, COrderBody& body,
                    std::string& message);
// After acceptance: in notes mode a reference with text becomes the id's note.
void KeepBrokerRefNote(const OrderCommandEnv& env, const std::string& text, uint32_t transactionId);

// The message of a refused transaction. For a command with an order quantity,
// the shortfall statuses give the largest whole number of lots the shortage
// allows in place of the server's figure A (unchanged on a lot size of 0).
std::string RefusalText(const TransactionReply& reply, const int64_t* totalQuantity, uint32_t lotSize);

}  // namespace qxa
