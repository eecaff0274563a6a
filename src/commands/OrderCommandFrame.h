#pragma once
// The frame every order command runs in, and the steps the order commands
// share. The frame turns an accepted transaction's id into the answer's
// `transactionid` attribute and logs what escapes the command; the shared steps
// read the elements they have in common, apply the broker reference or keep it
// as a note, and word a refusal.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "commands/InstrumentResolver.h"
#include "commands/OrderSender.h"
#include "model/OrderBody.h"
#include "output/OrderNotes.h"

namespace qxa {

class CTSCache;
class CommandContext;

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
    // The connection shows and takes times in UTC: a time the client gives is
    // turned into server time.
    bool utcTime = false;
    // A conditional order's note, kept under what identifies the order until
    // the exchange gives it a number.
    std::function<void(const std::string& text, const OrderNoteKey& key)> addKeyedNote{};
};

// The command's own work: the accepted transaction's id, or nullopt with the
// message (or nothing) in the output.
using OrderHandler = std::function<std::optional<uint32_t>(std::string& output)>;

// An accepted id, 0 included, answers success with `transactionid="id"` alone;
// anything else answers failure with the handler's output. An exception is
// logged under `name` and answers failure with the output as it was.
bool RunOrderCommand(const OrderCommandEnv& env, std::string_view name, const OrderHandler& handler,
                     std::string& output);

// The command's own work inside the frame, under the trade client's lock: the
// whole command is one unit with the session.
using FramedOrderHandler = std::function<std::optional<uint32_t>(const OrderCommandEnv& env, std::string& output)>;
bool RunInOrderFrame(CommandContext& context, std::string_view name, std::string& output,
                     const FramedOrderHandler& handler);

// The text of the command's first child of that name, or null when it is absent
// or has none.
const char* ChildText(const TiXmlElement& command, const char* name);
bool HasChild(const TiXmlElement& command, const char* name);

// The refusals of a whole number read from an element.
struct NumberRefusals {
    const char* missing;
    const char* notNumber;
    const char* outOfRange;
};
inline constexpr NumberRefusals kQuantityRefusals{"Cannot find quantity.", "Quantity have to be a number.",
                                                  "Quantity value is out of range."};
// Digits (already checked) into a value of at most `limit`.
bool DigitsValue(const char* text, uint64_t limit, uint64_t& value);
// The text's digits as a value of at most `limit`; false with the refusal in
// `output` when the text is null, not all digits or beyond the limit.
bool ReadWholeNumber(const char* text, uint64_t limit, const NumberRefusals& refusals, uint64_t& value,
                     std::string& output);
// atoi's reading (blanks, a sign, digits up to the first other character, none
// giving 0), with the value clamped to 32 bits; false when it had to be.
bool ReadSigned32(const char* text, int32_t& value);

// The instrument of `security`, or of the command's `secid` on the security's
// main board; null with the resolver's text in `output`.
std::unique_ptr<ResolvedInstrument> ResolveOrderInstrument(const OrderCommandEnv& env, const TiXmlElement& command,
                                                           std::string& output);
// `packetid`, when it has text; a value beyond 32 bits is refused, not sent as 0.
bool ReadPacketId(const TiXmlElement& command, uint32_t& packetId, std::string& output);
// `buysell`: its first letter, B or S.
bool ReadSide(const TiXmlElement& command, char& side, std::string& output);
// `hidden` (kept only on market 1), `quantity` and `buysell` of a limit order
// into the body; false with the refusal in `output`.
bool ReadOrderLots(const TiXmlElement& command, const CSecurityData& security, COrderBody& body, std::string& output);
// A date and time "DD.MM.YYYY hh:mm:ss" into a server time of 1..2^31-1, taken
// as the client's time (UTC when the connection asked for it) when
// `fromClientTime`. A text the parser refuses is refused with its reason, a
// moment outside the field with `invalid`: sent as 0 it would mean no date at all.
bool ReadOrderDateTime(const OrderCommandEnv& env, const char* text, bool fromClientTime, const char* invalid,
                       int32_t& value, std::string& output);
// A price or amount that ParseValue or ParseBoardValue reads; false with the
// refusal in `output`: "label: reason" for a malformed text; for a value the
// field cannot hold or off the step "label parsing error: reason" added to what
// the output held, and logged.
bool ParseOrderAmount(const std::function<int32_t()>& parse, const char* label, int32_t& value, std::string& output);
// The broker-reference length the security's type allows; a negative setting
// counts the client's code against it.
int32_t AllowedRefLength(const CTSCache& cache, const CSecurityData& security, uint32_t client);

// The `transactionid` child: false with the message when it is missing, not
// digits, or beyond the 32-bit ids.
bool ReadTransactionId(const TiXmlElement& command, uint32_t& id, std::string& message);

// Notes mode takes the reference as a note (any length) and sends none;
// otherwise a text longer than `allowed` or than the body's field is refused
// with `refusal`.
inline constexpr const char* kRefLenRefusal = "Specified RefLen is too long";
bool ApplyBrokerRef(const OrderCommandEnv& env, const std::string& text, int32_t allowed, COrderBody& body,
                    std::string& message, const char* refusal = kRefLenRefusal);
// After acceptance: in notes mode a reference with text becomes the id's note.
void KeepBrokerRefNote(const OrderCommandEnv& env, const std::string& text, uint32_t transactionId);

// `expdate`, allowed on markets 4 and 5 only, into `expDate` (read as by
// ReadOrderDateTime); false with the refusal in `output`.
bool ReadExpiry(const TiXmlElement& command, const OrderCommandEnv& env, const CSecurityData& security,
                bool fromClientTime, int32_t& expDate, std::string& output);
// Sends the transaction: the accepted reply, or nullopt with the refusal in
// `output` (the sender's failure, "Unknown error" without one, or RefusalText
// of a refused status).
std::optional<TransactionReply> SendTransaction(const OrderCommandEnv& env, CTransaction& transaction,
                                                const int64_t* totalQuantity, uint32_t lotSize, std::string& output);

// The message of a refused transaction (statuses 23 and 24 show their one figure,
// which the reply carries as B). For a command with an order quantity,
// the shortfall statuses give the largest whole number of lots the shortage
// allows in place of the server's figure A (unchanged on a lot size of 0).
std::string RefusalText(const TransactionReply& reply, const int64_t* totalQuantity, uint32_t lotSize);

}  // namespace qxa
