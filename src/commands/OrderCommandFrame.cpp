/*
 * Runs an order command from its first check to its answer, and holds the steps that order
 * commands share. RunInOrderFrame locks the trade client, builds the sender and environment, and
 * lets RunOrderCommand turn the handler's id, refusal or exception into the result. The readers in
 * between each check one element and return false when it is refused, most of them with a text for
 * the client. SendTransaction submits the finished order, and RefusalText words a rejection by the
 * server. Handlers return an id only for an accepted transaction.
 */
#include "commands/OrderCommandFrame.h"

#include <charconv>
#include <exception>
#include <limits>
#include <stdexcept>

#include "cache/stores/TSCache.h"
#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "commands/TransactionResultText.h"
#include "common/Log.h"
#include "common/RWLock.h"
#include "dispatcher/CommandContext.h"
#include "model/TradeCodes.h"
#include "output/OutputTime.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// The callbacks capture the context by reference, so the environment must not be kept beyond the
// command's call.
OrderCommandEnv EnvOf(CommandContext& context, IOrderSender& sender) {
    OrderCommandEnv env{
        context.Cache(),
        sender,
        context.NotesOn(),
        [&context](const std::string& text, uint32_t id) { context.AddNote(text, id); },
        [&context](std::string_view what, std::string_view name, uint32_t line) {
            context.LogException(what, name, "SrvDsp", line);
        },
    };
    env.utcTime = context.IsUtcTime();
    env.addKeyedNote = [&context](const std::string& text, const OrderNoteKey& key) {
        context.AddNoteByKey(text, key);
    };
    return env;
}

}  // namespace

bool RunInOrderFrame(CommandContext& context, std::string_view name, std::string& output,
                     const FramedOrderHandler& handler) {
    CTSClient& client = context.TradeClient();
    // No poll, reconnect or other request comes between the command's checks
    // and its transaction.
    CWriteGuard guard(client.GetLock());
    // Locals are destroyed in reverse order: the environment goes first, then the sender it uses,
    // and the lock is released last.
    const std::unique_ptr<IOrderSender> sender = MakeOrderSender(client);
    const OrderCommandEnv env = EnvOf(context, *sender);
    return RunOrderCommand(
        env, name, [&](std::string& out) { return handler(env, out); }, output);
}

// Absent, childless and empty elements all give null, so callers that must tell them apart use
// HasChild or look at the element itself. The text belongs to the command's XML, so it must not be
// used after that is changed or destroyed.
const char* ChildText(const TiXmlElement& command, const char* name) {
    const TiXmlElement* element = command.FirstChildElement(name);
    const char* text = element ? element->GetText() : nullptr;
    return text && *text ? text : nullptr;
}

// True for an empty element too, which is how ReadOrderLots refuses an empty `hidden` instead of
// ignoring it.
bool HasChild(const TiXmlElement& command, const char* name) { return command.FirstChildElement(name) != nullptr; }

// Parsing must consume the whole text, so "12a" fails, as do an empty text and a sign. A number
// above `limit` but within 64 bits is still written to `value`, so use `value` only after true.
bool DigitsValue(const char* text, uint64_t limit, uint64_t& value) {
    const std::string_view digits(text);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value <= limit;
}

bool ReadWholeNumber(const char* text, uint64_t limit, const NumberRefusals& refusals, uint64_t& value,
                     std::string& output) {
    if (!text) {
        output = refusals.missing;
        return false;
    }
    // Checking for digits first leaves size as the reason for a failure below. With a limit of
    // 4294967295, "12a" is refused as no number and "4294967296" as out of range.
    if (!IsAllDigits(text)) {
        output = refusals.notNumber;
        return false;
    }
    if (!DigitsValue(text, limit, value)) {
        output = refusals.outOfRange;
        return false;
    }
    return true;
}

// Skips blanks, takes an optional sign and reads digits up to the first other character: "12abc"
// gives 12, and a text with no digits gives 0. Only a value outside 32 bits returns false.
bool ReadSigned32(const char* text, int32_t& value) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    int64_t magnitude = 0;
    bool over = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        // The bound is 2147483648, one above the largest positive value, because "-2147483648" is
        // valid. Stopping here also keeps the 64-bit product from overflowing on a long run of
        // digits.
        if (magnitude > int64_t{1} << 31) {
            over = true;
            break;
        }
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (over || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
        // The nearest limit is stored even on failure, and ReadPacketId prints it: "3000000000" is
        // reported as 2147483647.
        value = negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

std::unique_ptr<ResolvedInstrument> ResolveOrderInstrument(const OrderCommandEnv& env, const TiXmlElement& command,
                                                           std::string& output) {
    try {
        std::unique_ptr<InstrumentResolver> resolver = InstrumentResolver::Create(env.cache);
        // A `security` child is resolved with the resolver's initial strategy; without one,
        // SecIdStrategy is set and works on the command element itself.
        if (const TiXmlElement* security = command.FirstChildElement("security")) return resolver->Resolve(*security);
        resolver->SetStrategy(std::make_unique<SecIdStrategy>());
        return resolver->Resolve(command);
    } catch (const std::exception& e) {
        // The resolver reports failure by throwing, and its text becomes the refusal. Caught here,
        // it reaches the client instead of ending in RunOrderCommand's log.
        output = e.what();
        return nullptr;
    }
}

bool ReadPacketId(const TiXmlElement& command, uint32_t& packetId, std::string& output) {
    const char* text = ChildText(command, "packetid");
    if (!text) return true;
    int32_t packet = 0;
    if (!ReadSigned32(text, packet)) {
        output = "Failed to parse packetid (" + std::to_string(packet) + ")";
        return false;
    }
    // A negative number is accepted and wraps: "-1" becomes 4294967295.
    packetId = static_cast<uint32_t>(packet);
    return true;
}

bool ReadSide(const TiXmlElement& command, char& side, std::string& output) {
    const char* text = ChildText(command, "buysell");
    if (!text) {
        output = "Cannot find buysell tag.";
        return false;
    }
    // The first character decides, and its case matters: "b" is refused.
    if (text[0] != 'B' && text[0] != 'S') {
        output = "Buysell can be only 'B' or 'S'.";
        return false;
    }
    side = text[0];
    return true;
}

bool ReadOrderDateTime(const OrderCommandEnv& env, const char* text, bool fromClientTime, const char* invalid,
                       int32_t& value, std::string& output) {
    std::string error;
    const uint64_t when = ParseDateTime(text, error);
    if (!error.empty()) {
        output = error;
        return false;
    }
    constexpr uint64_t kLast = std::numeric_limits<int32_t>::max();
    uint64_t server = when;
    // The conversion takes 32 bits, so zero and times past the limit skip it and are refused just
    // below.
    if (when != 0 && when <= kLast && fromClientTime)
        server = FromUtcTime(static_cast<uint32_t>(when), env.utcTime, env.cache);
    // Checked before and after the conversion, since moving the time between zones can itself
    // produce 0 or pass the 32-bit limit. `value` is written only when both hold.
    if (when == 0 || when > kLast || server == 0 || server > kLast) {
        output = invalid;
        return false;
    }
    value = static_cast<int32_t>(server);
    return true;
}

bool ReadOrderLots(const TiXmlElement& command, const CSecurityData& security, COrderBody& body, std::string& output) {
    if (HasChild(command, "hidden")) {
        uint64_t hidden = 0;
        if (!ReadWholeNumber(ChildText(command, "hidden"), uint64_t(std::numeric_limits<int32_t>::max()),
                             {"Hidden quantity value is empty.", "Hidden quantity have to be a number.",
                              "Hidden quantity value is out of range."},
                             hidden, output))
            return false;
        // The hidden quantity is checked on every market but stored only for market 1; elsewhere a
        // valid one is dropped without a refusal.
        if (security.m_byMarket == 1) body.hidden = static_cast<int32_t>(hidden);
    }

    uint64_t lots = 0;
    if (!ReadWholeNumber(ChildText(command, "quantity"), std::numeric_limits<uint32_t>::max(), kQuantityRefusals, lots,
                         output))
        return false;
    body.quantity = static_cast<int64_t>(lots);

    return ReadSide(command, body.buySell, output);
}

bool ParseOrderAmount(const std::function<int32_t()>& parse, const char* label, int32_t& value, std::string& output) {
    try {
        // If `parse` throws, the assignment never happens and `value` keeps its old content.
        value = parse();
        return true;
    } catch (const std::invalid_argument& e) {
        output = std::string(label) + ": " + e.what();
    } catch (const std::runtime_error& e) {
        output += std::string(label) + " parsing error: " + e.what();
        xclog::LogQuietly(xclog::error, output);
    }
    return false;
}

int32_t AllowedRefLength(const CTSCache& cache, const CSecurityData& security, uint32_t client) {
    return cache.Read([&](const CacheStores& s) {
        // The flag is read as a signed byte. Zero or more is the limit itself; a negative one is a
        // total shared with the client's code. A byte of 236 reads as -20, so a client with a
        // 7-character code has 20 - 7 = 13 characters left.
        const int32_t setting = static_cast<int8_t>(s.lists.GetSecTypeFlagById(security.m_bySecType));
        if (setting >= 0) return setting;
        const std::optional<CClient> record = s.clients.GetClient(client);
        const int32_t code = record ? static_cast<int32_t>(std::string_view(record->m_code.data()).size()) : 0;
        // A code longer than the total makes this negative, which ApplyBrokerRef refuses for any
        // reference that is not empty.
        return -setting - code;
    });
}

bool RunOrderCommand(const OrderCommandEnv& env, std::string_view name, const OrderHandler& handler,
                     std::string& output) {
    std::optional<uint32_t> id;
    try {
        id = handler(output);
    } catch (const std::exception& e) {
        // The exception's text goes to the log callback and is not copied to `output`.
        if (env.logException) env.logException(e.what(), name, __LINE__);
        return false;
    } catch (...) {
        // newcondorder has always written its own capital.
        const char* text = name == "newcondorder" ? "Unknown exception" : "unknown exception";
        if (env.logException) env.logException(text, name, __LINE__);
        return false;
    }
    // No id means the handler refused the command, and its text in `output` is left as the answer.
    if (!id) return false;
    // The id alone: whatever the handler wrote before is not part of the answer.
    output = "transactionid=\"" + std::to_string(*id) + "\"";
    return true;
}

bool ReadTransactionId(const TiXmlElement& command, uint32_t& id, std::string& message) {
    const TiXmlElement* element = command.FirstChildElement("transactionid");
    if (!element) {
        message = "You have to specify transactionid.";
        return false;
    }
    const char* text = element->GetText();
    // The element is read directly, not through ChildText, so that a missing one and an empty one
    // get different refusals.
    if (!text || !*text || !IsAllDigits(text)) {
        message = "Transaction identifier have to be a number.";
        return false;
    }
    const std::string_view digits(text);
    uint32_t value = 0;
    // Parsing straight into 32 bits makes the library report 4294967296 as out of range, and `id`
    // stays untouched.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        // No order has an id beyond 32 bits; a cut or clamped id would name another.
        message = "Wrong transactionid value.";
        return false;
    }
    id = value;
    return true;
}

bool ApplyBrokerRef(const OrderCommandEnv& env, const std::string& text, int32_t allowed, COrderBody& body,
                    std::string& message, const char* refusal) {
    // Success here does not mean the field was filled: in notes mode the reference travels
    // separately, through KeepBrokerRefNote.
    if (env.notesOn || text.empty()) return true;
    const std::size_t field = body.brokerRef.size() - 1;
    // The sign is tested first because a negative limit cast to an unsigned size would become huge
    // and let any length through. The field's own size, less one byte for the closing zero,
    // applies as well.
    if (allowed < 0 || text.size() > static_cast<std::size_t>(allowed) || text.size() > field) {
        message = refusal;
        return false;
    }
    // Cleared in full before the copy, which writes no terminator and would otherwise leave the
    // end of a longer earlier text behind.
    body.brokerRef.fill(0);
    text.copy(body.brokerRef.data(), text.size());
    return true;
}

void KeepBrokerRefNote(const OrderCommandEnv& env, const std::string& text, uint32_t transactionId) {
    if (env.notesOn && !text.empty() && env.addNote) env.addNote(text, transactionId);
}

bool ReadExpiry(const TiXmlElement& command, const OrderCommandEnv& env, const CSecurityData& security,
                bool fromClientTime, int32_t& expDate, std::string& output) {
    const char* expiry = ChildText(command, "expdate");
    if (!expiry) return true;
    // On other markets an expiry is refused outright, so the client is not left believing that it
    // applies.
    if (security.m_byMarket != 4 && security.m_byMarket != 5) {
        output = "expdate can be specified only on FORTS.";
        return false;
    }
    // An expiry that does not parse refuses the order: sent without one, or as
    // 0 moved by the zone, it would expire at another time than the client meant.
    return ReadOrderDateTime(env, expiry, fromClientTime, "Invalid expdate.", expDate, output);
}

std::optional<TransactionReply> SendTransaction(const OrderCommandEnv& env, CTransaction& transaction,
                                                const int64_t* totalQuantity, uint32_t lotSize, std::string& output) {
    std::string failure;
    std::optional<TransactionReply> reply = env.sender.Transact(transaction, failure);
    if (!reply) {
        // A transaction that got no reply is told apart from one the server rejected. The fallback
        // ensures that the client gets some text.
        output = failure.empty() ? std::string("Unknown error") : failure;
        return std::nullopt;
    }
    if (reply->status != RSM_OK) {
        // The total and lot size matter only here, to word the rejection; they do not affect what
        // was sent.
        output = RefusalText(*reply, totalQuantity, lotSize);
        return std::nullopt;
    }
    return reply;
}

std::string RefusalText(const TransactionReply& reply, const int64_t* totalQuantity, uint32_t lotSize) {
    int64_t figureA = reply.figureA;
    // For a shortfall, figure A is worked out anew from the order's total, the lot size and figure
    // B. With a null total the reply's own figure stays.
    if (totalQuantity && IsSecuritiesShortfall(reply.status))
        ShortfallAllowedLots(*totalQuantity, lotSize, reply.figureB, figureA);
    // The price limits of statuses 23 and 24 come as the reply's one figure, B;
    // their text shows figure A, which would always read 0.
    if (reply.status == 23 || reply.status == 24) figureA = reply.figureB;
    std::string text;
    GetTransactionResultText(text, reply.status, reply.subbroker, figureA, reply.figureB, reply.message.c_str(), 0);
    return text;
}

}  // namespace qxa
