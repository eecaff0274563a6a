#pragma once
// The registry of commands that SendCommand runs, and the parsing of command text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tinyxml.h>

namespace qxa {

class CommandContext;
class CSrvDsp;

// A handler gets its command context, the command element and an empty output text.
// true: success, the output is empty or attribute text for the result element
// (` transactionid="7"` without the leading blank). false: failure, the output is the
// message or empty. A std::runtime_error counts as false with its text; any other
// exception reaches SendCommand.
using CommandHandler = bool (*)(CommandContext& context, TiXmlElement& command, std::string& output);

struct CommandEntry {
    uint32_t flags = 0;  // 0: any state; otherwise only while the dispatcher is ready
    CommandContext* context = nullptr;
    CommandHandler handler = nullptr;
};

constexpr uint32_t kNeedsReady = 1;

class CommandRegistry {
public:
    explicit CommandRegistry(CSrvDsp& dispatcher) : m_dispatcher(dispatcher) {}

    // Inserts when the handler is set and the id is new.
    bool Register(const std::string& id, CommandContext& context, CommandHandler handler, uint32_t flags);
    bool Unregister(const std::string& id);
    // Throws std::runtime_error "Unknown command." for an id not registered.
    const CommandEntry& Find(std::string_view id) const;
    size_t Size() const { return m_commands.size(); }

    // Runs one command; result receives the <result .../> element. Returns the
    // handler's outcome; exceptions other than std::runtime_error pass on.
    bool Dispatch(std::string_view id, TiXmlElement& element, std::string& result) const;
    // The same without a copy of the plain results: `result` views a fixed text, or
    // `storage` where the element had to be built.
    bool Dispatch(std::string_view id, TiXmlElement& element, std::string& storage, std::string_view& result) const;

private:
    // Looked up by a view of the id, hashed: a command's look-up is one hash and one compare.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>()(id); }
    };
    std::unordered_map<std::string, CommandEntry, IdHash, std::equal_to<>> m_commands;
    CSrvDsp& m_dispatcher;
};

// Fills the registry with every command whose handler exists, in the order of the
// command table, each with the context (the dispatcher).
void RegisterCommands(CommandRegistry& registry, CommandContext& context);
// The ids of the command table that have no handler yet: registered as none,
// they answer as an unknown command.
std::vector<std::string> CommandsNotBuilt();

// The parsed document is kept whole: a copy of its command element would cost as
// much as the parse, and more with many attributes.
struct ParsedCommand {
    std::string_view id;                      // the id attribute's value, held by the document
    std::unique_ptr<TiXmlDocument> document;  // unless the caller gave one
    TiXmlElement* element = nullptr;          // the document's command element
};

// Parses Windows-1251 command text and logs it with its secrets hidden. Throws
// std::invalid_argument (parser error or one of the parser's bounds, a root other
// than command, no id), after logging the refused text as bad_cmd. The text is
// followed by a NUL (a C string, a std::string).
ParsedCommand ParseCommand(std::string_view terminatedText);
// The same into the caller's empty document, which then holds the id and the element.
ParsedCommand ParseCommand(std::string_view terminatedText, TiXmlDocument& document);

// The refusal texts (Windows-1251).
extern const char* const kOnlyCommandTagsText;
extern const char* const kIdNotFoundText;
extern const char* const kUnknownCommandText;
extern const char* const kNeedsConnectionText;

}  // namespace qxa
