/*
 * Turns the client's XML market-data commands into requests to the trade session. The steps
 * ChangeSubscription, RequestTicks and RequestHistory read the command, name its securities
 * through InstrumentResolver and hand the outcome to callbacks, so they hold no session
 * themselves. The handlers at the end bind those callbacks to the trade client and keep the write
 * side of its lock from before the first step until the answer is known. A false answer comes with
 * its reason in `output`; only the subscription path also reports single entries through an error
 * callback and carries on.
 */
#include "commands/MarketDataCommands.h"

#include <charconv>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cache/ops/SubscriptionOps.h"
#include "cache/stores/TSCache.h"
#include "commands/CommandValues.h"
#include "commands/InstrumentResolver.h"
#include "common/RWLock.h"
#include "dispatcher/CommandContext.h"
#include "platform/Cp1251Literal.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/requests/TickTableRequests.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

using namespace platform::literals;

namespace {

// Told to the client when a section is present but no entry of either form has been met so far in
// the command.
constexpr std::string_view kNoParameters = u8"Неверный формат команды. Не указаны необходимые параметры"_w1251;

// Ties the name of a command's child element to the counter that its entries change.
struct Section {
    const char* name;
    SubscriptionKind kind;
};
// The order the sections are read in: the first that uses a form fixes it.
constexpr Section kSections[] = {
    {"alltrades", SubscriptionKind::AllTrades},
    {"quotations", SubscriptionKind::Quotations},
    {"quotes", SubscriptionKind::Quotes},
};

// The text of the element's first child of that name; none when it has no text.
std::optional<std::string> ChildValue(const TiXmlElement& element, const char* name) {
    // A child that is present but empty reads the same as a missing one, so an empty `tradeno`
    // element is answered with "Cannot find tradeno element."
    const TiXmlElement* child = element.FirstChildElement(name);
    if (!child || !child->GetText()) return std::nullopt;
    return std::string(child->GetText());
}

// Only a missing attribute gives none. One with empty text gives an empty string, unlike
// ChildValue, so the callers' later checks have to deal with it.
std::optional<std::string> AttributeValue(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// Digits only (the empty text is 0); a value past the type's range counts as its largest.
template <typename T>
T DigitsValue(const std::string& digits) {
    // Starts at 0 because from_chars leaves the value alone when it finds no digit. It also stops
    // at the first character that does not fit, so "12ab" reads as 12; callers must test the text
    // with IsAllDigits as well.
    T value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars does not store a value on overflow, so without this line a number that is too
    // long would read as 0 and pass the range checks. As uint64_t, "99999999999999999999" becomes
    // 18446744073709551615 instead.
    if (error == std::errc::result_out_of_range) return std::numeric_limits<T>::max();
    return value;
}

// Records the changes of one section. The two form flags belong to the whole command and come in
// by reference: once an earlier section has used `security`, the `secid` elements of later
// sections are passed over, and the reverse. A failing entry costs one error message and the loop
// goes on with the next.
void ApplySection(const TiXmlElement& command, const CTSCache& cache, const Section& section, int32_t change,
                  const SubscriptionSink& sink, bool& securityForm, bool& secidForm) {
    const TiXmlElement* element = command.FirstChildElement(section.name);
    if (!element) return;
    const auto resolver = InstrumentResolver::Create(cache);
    // Each entry becomes an item of its own that names the security and board and carries the
    // change under this section's kind only.
    auto record = [&](const ResolvedInstrument& instrument) {
        const CSecurityData& s = instrument.security;
        CUniSec item(s.m_byMarket, s.CodeView(), s.m_wSymbol, instrument.board.Value());
        item.Change(section.kind) += change;
        sink.update(item);
    };
    if (!secidForm) {
        for (const TiXmlElement* e = element->FirstChildElement("security"); e; e = e->NextSiblingElement("security")) {
            // Set before the entry is resolved, so even a security that cannot be named fixes the
            // form for the rest of the command.
            securityForm = true;
            try {
                record(*resolver->Resolve(*e));
            } catch (const std::exception& error) {
                sink.error(error.what());
            }
        }
    }
    // Within one section `security` wins: if both kinds of children are present and no form is
    // fixed yet, the loop above has set the flag and the `secid` ones are not read.
    if (!securityForm) {
        for (const TiXmlElement* e = element->FirstChildElement("secid"); e; e = e->NextSiblingElement("secid")) {
            secidForm = true;
            try {
                std::string text;
                const uint16_t id = ReadSecIdElement(e, text);
                // When no id could be read, `text` serves as the message. Throwing it sends it
                // through the same catch as a failed resolve.
                if (id == kNoSecurity) throw std::runtime_error(text);
                record(*resolver->ResolveBySecId(CSecId(id)));
            } catch (const std::exception& error) {
                sink.error(error.what());
            }
        }
    }
    // The flags tell of earlier sections too. An empty "quotes" after a filled "alltrades" passes
    // without a message, while an empty "quotes" alone is reported.
    if (!securityForm && !secidForm) sink.error(kNoParameters);
}

// One `security` of subscribe_ticks; false with the message in `output`.
bool TicksEntry(const TiXmlElement& security, const CTSCache& cache, bool elementForm,
                std::vector<TicksSubscriptionEntry>& list, std::string& output) {
    std::unique_ptr<ResolvedInstrument> instrument;
    std::optional<std::string> tradeNo;
    try {
        // The form decides where the fields come from: child elements go to Resolve, attributes
        // are gathered into a map for ResolveAny.
        if (elementForm) {
            instrument = InstrumentResolver::Create(cache)->Resolve(security);
        } else {
            if (!security.FirstAttribute()) {
                output = "Wrong security format.";
                return false;
            }
            InstrumentFields fields;
            // All attributes go into the map, `tradeno` among them; it is read again below as the
            // trade number.
            for (const TiXmlAttribute* a = security.FirstAttribute(); a; a = a->Next()) fields[a->Name()] = a->Value();
            instrument = InstrumentResolver::Create(cache)->ResolveAny(fields);
        }
    } catch (const std::runtime_error& error) {
        output = error.what();
        return false;
    }
    // Read in the same form as the instrument, so a `tradeno` attribute does not count in a
    // command of the element form.
    tradeNo = elementForm ? ChildValue(security, "tradeno") : AttributeValue(security, "tradeno");
    if (!tradeNo) {
        output = elementForm ? "Cannot find tradeno element." : "Cannot find tradeno attribute.";
        return false;
    }
    // A number past the 64-bit range would name another trade.
    const int64_t number = DigitsValue<int64_t>(*tradeNo);
    // Both tests are needed: the first refuses "12ab", which DigitsValue reads as 12, the second
    // refuses overflow, which it reports as the largest value. That value itself,
    // 9223372036854775807, is therefore refused too.
    if (!IsAllDigits(tradeNo->c_str()) || number == std::numeric_limits<int64_t>::max()) {
        output = "tradeno have to be a number.";
        return false;
    }
    list.push_back({instrument->security.m_wSymbol, instrument->board.Value(), number});
    return true;
}

}  // namespace

// Sends once, after all sections, so the changes leave together. The send also happens when no
// entry could be recorded; the errors have then already gone out through the sink, and `output` is
// set only when the send fails.
bool ChangeSubscription(const TiXmlElement& command, const CTSCache& cache, int32_t change,
                        const SubscriptionSink& sink, std::string& output) {
    bool securityForm = false;
    bool secidForm = false;
    for (const Section& section : kSections)
        ApplySection(command, cache, section, change, sink, securityForm, secidForm);
    if (sink.send()) return true;
    output = kRequestNotSent;
    return false;
}

// All or nothing: the first entry that fails ends the command with its message, before anything is
// sent.
bool RequestTicks(const TiXmlElement& command, const CTSCache& cache, const TicksSender& send, std::string& output) {
    // The first security chooses the form for the whole command.
    const TiXmlElement* first = command.FirstChildElement("security");
    // The element form needs both `board` and `seccode` children with text in the first security.
    // Anything else, a command without securities included, is read in the attribute form.
    const bool elementForm =
        first && ChildValue(*first, "board").value_or("") != "" && ChildValue(*first, "seccode").value_or("") != "";
    std::vector<TicksSubscriptionEntry> list;
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement("security")) {
        if (!TicksEntry(*e, cache, elementForm, list, output)) return false;
    }
    const std::optional<std::string> filter =
        elementForm ? ChildValue(command, "filter") : AttributeValue(command, "filter");
    // The filter is required in the element form only; a missing attribute counts as 0 below.
    if (elementForm && !filter) {
        output = "Cannot find filter element.";
        return false;
    }
    // The condition covers the whole `&&`, so 1 is sent for exactly "true" and 0 for any other
    // text or none.
    if (send(filter && *filter == "true" ? 1 : 0, list)) return true;
    output = kRequestNotSent;
    return false;
}

// Runs in a fixed order: name the instrument, check the texts, check the ranges, look up the
// cache, send, and count the use last. The one try block turns an exception from any of these
// steps into `output`.
bool RequestHistory(const TiXmlElement& command, CTSCache& cache, const HistorySender& send, std::string& output) {
    try {
        std::unique_ptr<ResolvedInstrument> instrument;
        std::optional<std::string> period, count, reset;
        if (const TiXmlElement* security = command.FirstChildElement("security")) {
            instrument = InstrumentResolver::Create(cache)->Resolve(*security);
            period = ChildValue(command, "period");
            count = ChildValue(command, "count");
            reset = ChildValue(command, "reset");
        } else {
            // The `secid` attribute is wrapped in an element because Resolve takes its input as
            // one. Without the attribute the element stays empty and goes to the resolver like
            // that.
            TiXmlElement secid("secid");
            if (const char* id = command.Attribute("secid")) secid.InsertEndChild(TiXmlText(id));
            instrument = InstrumentResolver::Create(cache, std::make_unique<SecIdStrategy>())->Resolve(secid);
            period = AttributeValue(command, "period");
            count = AttributeValue(command, "count");
            reset = AttributeValue(command, "reset");
        }
        const uint16_t board = instrument->board.Value();
        const uint16_t secid = instrument->security.m_wSymbol;
        auto refuse = [&](const char* text) {
            output = text;
            return false;
        };
        if (!period) return refuse("'period' is absent");
        if (!IsAllDigits(period->c_str())) return refuse("'period isn't a number.");
        if (!count) return refuse("'count' is absent.");
        if (!IsAllDigits(count->c_str())) return refuse("'count' isn't a number.");
        if (!reset) return refuse("'reset' isn't specified.");
        if (*reset != "true" && *reset != "false") return refuse("'reset' isn't a logic value.");
        // Cut to the request's widths, a value would ask for another kind or another count.
        const uint64_t periodValue = DigitsValue<uint64_t>(*period);
        const uint64_t countValue = DigitsValue<uint64_t>(*count);
        // The casts below keep only the low bits: a period of 257 would become 1, and a count of
        // 65537 would become 1 as well.
        if (periodValue > std::numeric_limits<uint8_t>::max()) return refuse("'period' is out of range (0 to 255).");
        if (countValue > std::numeric_limits<uint16_t>::max()) return refuse("'count' is out of range (0 to 65535).");
        const auto kind = static_cast<uint8_t>(periodValue);
        // Both answers come from one Read, so they describe the same state of the cache. A
        // security that is not held counts as not subscribed.
        const auto [known, subscribed] = cache.Read([&](const CacheStores& s) {
            const CSecurity* held = s.securities.Get(secid);
            return std::make_pair(s.lists.FindCandleKind(kind) >= 0,
                                  held && held->Symbols().GetSubscriptionCount(board, kind) >= 1);
        });
        if (!known) return refuse("Incorrect period value");
        CHistoryRequest request;
        request.secid = secid;
        request.board = board;
        request.kind = kind;
        // Position 0 is used only for a kind already in use on this board with `reset` "false". A
        // first use sends -1 whatever `reset` says, and so does "true".
        request.position = subscribed && *reset != "true" ? 0 : -1;
        request.count = static_cast<uint16_t>(countValue);
        if (!send(request)) {
            output = kRequestNotSent;
            return false;
        }
        // A request for no candles ends a use; it does not start one.
        if (!subscribed && request.count != 0) {
            const bool counted = cache.Write([&](CacheStores& s) {
                if (!AddHistorySubscription(s, secid, board)) return false;
                CSecurity* held = s.securities.Get(secid);
                // The count is read afresh, since the earlier Read is over by now. It is raised to
                // at least 1 and never lowered: 0 becomes 1, 3 stays 3.
                return held->Symbols().SetSubscriptionCount(
                    board, kind, std::max(1, held->Symbols().GetSubscriptionCount(board, kind)));
            });
            if (!counted) throw std::runtime_error("getHistoryData::SetUseCount failed");
        }
        return true;
    } catch (const std::exception& error) {
        output = error.what();
        return false;
    }
}

namespace {

// The callbacks hold references to the context and the client, so the sink must not outlive
// either. Subscribe reports success as 0, which `send` turns into true.
SubscriptionSink SinkOf(CommandContext& context, CTSClient& client) {
    return SubscriptionSink{
        [&client](const CUniSec& change) { UpdateSubscription(client, change); },
        [&client] { return Subscribe(client, false) == 0; },
        [&context](std::string_view text) { context.SendError(text); },
    };
}

// Shared by subscribe and unsubscribe, which differ only in the sign of `change`. Error messages
// for single entries are also sent while the lock is held.
bool Subscription(CommandContext& context, TiXmlElement& command, int32_t change, std::string& output) {
    CTSClient& client = context.TradeClient();
    // The changes and their sending are one unit: no poll comes between them.
    CWriteGuard guard(client.GetLock());
    return ChangeSubscription(command, context.Cache(), change, SinkOf(context, client), output);
}

}  // namespace

bool SubscribeCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return Subscription(context, command, +1, output);
}

bool UnsubscribeCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    return Subscription(context, command, -1, output);
}

// Here 1 from the session call means sent, whereas Subscribe in SinkOf answers 0 for success; the
// two comparisons must not be made alike.
bool SubscribeTicksCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return RequestTicks(
        command, context.Cache(),
        // Kept in the tick table: a recovered connection asks for them again.
        [&client](uint8_t filter, const std::vector<TicksSubscriptionEntry>& list) {
            return SubscribeCommandTicks(client, filter, list) == 1;
        },
        output);
}

// The cache is read and written inside RequestHistory while the client's lock is held, so the
// order is client lock first, cache second.
bool GetHistoryDataCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return RequestHistory(
        command, context.Cache(),
        [&client](const CHistoryRequest& request) { return GetHistoryData(client, request) == 1; }, output);
}

}  // namespace qxa
