/*
 * Turns command text into a parsed element, finds the handler for its id and wraps the handler's
 * answer in a result element. ParseCommand comes first and logs the text with secrets masked; its
 * id and element then go to Dispatch. Refusals inside Dispatch are thrown as std::runtime_error
 * and become failure results there, while parse errors leave ParseCommand as exceptions. The id,
 * the element and the result are views or pointers, so the document and the storage behind them
 * must stay alive while they are used.
 */
#include "api/CommandRegistry.h"

#include <stdexcept>
#include <utility>

#include "common/Log.h"
#include "common/PasswordMask.h"
#include "common/XmlText.h"
#include "dispatcher/SrvDsp.h"

namespace qxa {

// Plain text: the error element escapes it, once, like every refusal.
const char* const kOnlyCommandTagsText = "Only <command> tags could be passed to SendCommand function";
const char* const kIdNotFoundText = "Id attribute not found";
// Answers both an id that is not registered and an entry without a handler, so the client sees no
// difference.
const char* const kUnknownCommandText = "Unknown command.";
const char* const kNeedsConnectionText = "Cannot process this command without connection.";

bool CommandRegistry::Register(const std::string& id, CommandContext& context, CommandHandler handler, uint32_t flags) {
    if (!handler) return false;
    // emplace keeps an existing entry, so the first registration of an id wins and a second
    // returns false. The context is stored as a pointer and must outlive the entry.
    return m_commands.emplace(id, CommandEntry{flags, &context, handler}).second;
}

bool CommandRegistry::Unregister(const std::string& id) { return m_commands.erase(id) == 1; }

// The reference points into the map and holds until that id is unregistered; adding other commands
// does not move it.
const CommandEntry& CommandRegistry::Find(std::string_view id) const {
    auto it = m_commands.find(id);
    if (it == m_commands.end()) throw std::runtime_error(kUnknownCommandText);
    return it->second;
}

bool CommandRegistry::Dispatch(std::string_view id, TiXmlElement& element, std::string& result) const {
    std::string storage;
    std::string_view text;
    const bool outcome = Dispatch(id, element, storage, text);
    // Equal addresses mean that the element was built in storage, which can be moved out.
    // Otherwise the view shows one of the fixed texts, which has to be copied.
    if (text.data() == storage.data())
        result = std::move(storage);
    else
        result.assign(text);
    return outcome;
}

bool CommandRegistry::Dispatch(std::string_view id, TiXmlElement& element, std::string& storage,
                               std::string_view& result) const {
    static constexpr std::string_view kSucceeded = "<result success=\"true\"/>";
    static constexpr std::string_view kFailed = "<result success=\"false\"/>";
    std::string output;
    bool outcome = false;
    try {
        const CommandEntry& entry = Find(id);
        if (!entry.handler) throw std::runtime_error(kUnknownCommandText);
        // Tested before the handler runs, so a refused command has no effect. Entries with flags 0
        // skip the test and work without a connection.
        if (entry.flags != 0 && !m_dispatcher.IsReady()) throw std::runtime_error(kNeedsConnectionText);
        outcome = entry.handler(*entry.context, element, output);
    } catch (const std::runtime_error& e) {
        outcome = false;
        // Replaces whatever the handler had written before it threw, so the message holds the
        // error text alone.
        output = e.what();
    }
    if (outcome) {
        if (output.empty()) {
            result = kSucceeded;
            return true;
        }
        // Success output goes in unescaped because it is attribute text already: transactionid="7"
        // becomes a second attribute next to success. A handler must escape its own values.
        storage.assign("<result success=\"true\" ").append(output).append("/>");
    } else {
        // A failure message is plain text and is escaped here, once. Handlers that escaped it
        // themselves would have it escaped twice.
        const std::string message = XmlEscape(output);
        if (message.empty()) {
            result = kFailed;
            return false;
        }
        storage.assign("<result success=\"false\"><message>").append(message).append("</message></result>");
    }
    result = storage;
    return outcome;
}

ParsedCommand ParseCommand(std::string_view text) {
    // The document lives on the heap, so moving its owner into the result leaves the id and
    // element, which point into it, valid.
    auto document = std::make_unique<TiXmlDocument>();
    ParsedCommand parsed = ParseCommand(text, *document);
    parsed.document = std::move(document);
    return parsed;
}

ParsedCommand ParseCommand(std::string_view text, TiXmlDocument& document) {
    ParsedCommand parsed;
    // Chooses the masking after a refusal: a document that parsed but has a wrong root or no id
    // can be masked by its structure, while broken text has to be masked without one.
    bool read = false;  // the parser read the text without an error
    try {
        const std::string parseError = ParseCp1251Xml(document, text);
        if (!parseError.empty()) throw std::invalid_argument(parseError);
        read = true;
        parsed.element = document.RootElement();
        // A document without any element is refused like one with a wrong root.
        if (!parsed.element || parsed.element->ValueStr() != "command")
            throw std::invalid_argument(kOnlyCommandTagsText);
        const char* idAttr = parsed.element->Attribute("id");
        if (!idAttr) throw std::invalid_argument(kIdNotFoundText);
        // A view of the attribute's value, not a copy: changing or clearing the document
        // invalidates it.
        parsed.id = idAttr;
    } catch (const std::exception&) {
        // Text without a secret name is logged as it stands, which spares the masked copy.
        if (!HoldsSecretName(text))
            xclog::LogTraffic(xclog::bad_cmd, 'I', text);
        else
            xclog::LogTraffic(xclog::bad_cmd, 'I', read ? MaskParsedText(text, document) : MaskUnparsedText(text));
        // Passes on the original exception with its type, once the refused text is in the log.
        throw;
    }
    // One routine for every command: each one may carry a password element or a
    // password, oldpass, newpass or pin attribute.
    if (!HoldsSecretName(text))
        xclog::LogTraffic(xclog::cmd, 'I', text);  // nothing to hide: no copy
    else
        xclog::LogTraffic(xclog::cmd, 'I', MaskParsedText(text, document));
    return parsed;
}

}  // namespace qxa
