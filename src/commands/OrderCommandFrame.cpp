#include "commands/OrderCommandFrame.h"

#include <charconv>
#include <exception>
#include <limits>

#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "commands/TransactionResultText.h"
#include "model/TradeCodes.h"

namespace qxa {

bool RunOrderCommand(const OrderCommandEnv& env, std::string_view name, const OrderHandler& handler,
                     std::string& output) {
    std::optional<uint32_t> id;
    try {
        id = handler(output);
    } catch (const std::exception& e) {
        if (env.logException) env.logException(e.what(), name, __LINE__);
        return false;
    } catch (...) {
        if (env.logException) env.logException("unknown exception", name, __LINE__);
        return false;
    }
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
    if (!text || !*text || !IsAllDigits(text)) {
        message = "Transaction identifier have to be a number.";
        return false;
    }
    const std::string_view digits(text);
    uint32_t value = 0;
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
                    std::string& message) {
    if (env.notesOn || text.empty()) return true;
    const std::size_t field = body.brokerRef.size() - 1;
    if (allowed < 0 || text.size() > static_cast<std::size_t>(allowed) || text.size() > field) {
        message = "Specified RefLen is too long";
        return false;
    }
    body.brokerRef.fill(0);
    text.copy(body.brokerRef.data(), text.size());
    return true;
}

void KeepBrokerRefNote(const OrderCommandEnv& env, const std::string& text, uint32_t transactionId) {
    if (env.notesOn && !text.empty() && env.addNote) env.addNote(text, transactionId);
}

std::string RefusalText(const TransactionReply& reply, const int64_t* totalQuantity, uint32_t lotSize) {
    int64_t figureA = reply.figureA;
    if (totalQuantity && IsSecuritiesShortfall(reply.status))
        ShortfallAllowedLots(*totalQuantity, lotSize, reply.figureB, figureA);
    std::string text;
    GetTransactionResultText(text, reply.status, reply.subbroker, figureA, reply.figureB, reply.message.c_str(), 0);
    return text;
}

}  // namespace qxa
