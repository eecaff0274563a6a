/*
 * Answers what one client may do with one security as a single XML message. The security is
 * resolved first, because resolving the client's union needs it; the client and its template id
 * then come from one cache read, and the template store turns them into flags and coefficients. A
 * step that cannot find its subject stops the work with the reason in the output text, before
 * anything is written to the message. The handler sends the message only after it was built whole.
 */
#include "commands/PermissionCommands.h"

#include <memory>
#include <optional>

#include "cache/ops/ClientOps.h"
#include "cache/stores/CacheStores.h"
#include "cache/stores/TSCache.h"
#include "commands/ClientResolution.h"
#include "commands/InstrumentResolver.h"
#include "common/FixedText.h"
#include "common/RWLock.h"
#include "common/XmlEscape.h"
#include "dispatcher/CommandContext.h"
#include "model/FixedChars.h"
#include "risk/RiskClient.h"
#include "risk/RiskTemplateStore.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

// With a `security` child the resolver keeps the strategy Create gave it and reads that child;
// without one it is switched to SecIdStrategy and reads the command element itself. An exception
// becomes a null result with its text in `output`, so the caller only tests the pointer.
std::unique_ptr<ResolvedInstrument> ResolveInstrument(const TiXmlElement& command, const CTSCache& cache,
                                                      std::string& output) {
    try {
        std::unique_ptr<InstrumentResolver> resolver = InstrumentResolver::Create(cache);
        if (const TiXmlElement* security = command.FirstChildElement("security")) return resolver->Resolve(*security);
        resolver->SetStrategy(std::make_unique<SecIdStrategy>());
        return resolver->Resolve(command);
    } catch (const std::exception& e) {
        output = e.what();
        return nullptr;
    }
}

// The value goes in as it stands: a caller that passes text must escape it first, as the ones
// below do for codes.
void Element(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += '>';
    out += value;
    out += "</";
    out += name;
    out += '>';
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// Turns a fraction into a percentage with two decimals: 0.125 is formatted from 12.5.
std::string Rate(double value) { return DoubleToFixedString(value * 100.0, 2); }

const char* StateText(TemplateState state) {
    switch (state) {
        case TemplateState::kMissing: return "missing";
        case TemplateState::kFresh: return "fresh";
        case TemplateState::kStale: return "stale";
        case TemplateState::kDamaged: return "damaged";
        case TemplateState::kEmptied: return "emptied";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default.
    return "missing";
}

}  // namespace

bool BuildClnSecPermissions(const TiXmlElement& command, const CTSCache& cache, const CRiskTemplateStore& templates,
                            std::string& message, std::string& output) {
    const std::unique_ptr<ResolvedInstrument> instrument = ResolveInstrument(command, cache, output);
    if (!instrument) return false;
    const CSecurityData& security = instrument->security;
    const TiXmlElement* clientElement = command.FirstChildElement("client");
    const char* code = clientElement ? clientElement->GetText() : nullptr;
    // GetText gives null for an element without text, so an absent `client` and an empty one end
    // in the same refusal.
    if (!code || !*code) {
        output = "client code not found";
        return false;
    }
    uint32_t clientId = 0;
    try {
        clientId = ResolveClientUnion(cache, code, nullptr, security);
    } catch (const cache::ClientResolveError& e) {
        output = e.what();
        return false;
    }
    // Both are taken in one read, so the client and the template id belong to the same state of
    // the cache.
    const auto [client, templateId] = cache.Read([&](const CacheStores& s) {
        return std::make_pair(s.clients.GetClient(clientId), GetClientTemplateId(s, clientId, kTemplateUnionOrOwn));
    });
    // A client id the cache has no record for does not fail the command: the risk is then asked
    // for with a default CRiskClient.
    const CRiskClient riskClient = client ? RiskClientOf(*client) : CRiskClient{};
    // The store's lock is taken after the cache's was released.
    const CInstrumentRisk risk = templates.GetInstrumentRisk(templateId, security, &riskClient);

    const std::string_view seccode = FixedCharsView(security.m_code);
    const CPit* pit = security.FindPit(instrument->board.Value());
    message =
        "<cln_sec_permissions client=\"" + XmlEscape(code) + "\" secid=\"" + instrument->GetSecId().ToString() + "\">";
    message += "<security>";
    Element(message, "seccode", XmlEscape(seccode.empty() ? std::string_view("????????????") : seccode));
    Element(message, "market", std::to_string(security.m_byMarket));
    // Without a pit for the resolved board the element is still written, but empty.
    Element(message, "board", pit ? XmlEscape(FixedCharsView(pit->boardCode)) : std::string());
    message += "</security>";
    const uint8_t flags = risk.flags.m_byte;
    // Each right is a pair of bits, a low one and the one four places above it, and both must be
    // set. With flags 19 (16 + 2 + 1), 19 & 17 is 17, so tradeable is true, while 19 & 34 is 2, so
    // marketable is false.
    Element(message, "tradeable", Bool((flags & 17) == 17));
    Element(message, "marketable", Bool((flags & 34) == 34));
    Element(message, "longable", Bool((flags & 136) == 136));
    Element(message, "shortable", Bool((flags & 68) == 68));
    if (risk.state == TemplateState::kDamaged) {
        // Nothing of the template is used; the built-in rates are not its.
        message += "<risk_template id=\"" + std::to_string(templateId) + "\" state=\"" + StateText(risk.state) +
                   "\"/></cln_sec_permissions>";
        return true;
    }
    const CRiskCoefficients& c = risk.coefficients;
    // In the tags below a trailing x goes with `extended`, and `reserate` with `reserve`.
    const auto value = [&c](bool isLong, bool extended, bool reserve) {
        double v = 0.0;
        if (isLong)
            c.GetLong(v, extended, reserve);
        else
            c.GetShort(v, extended, reserve);
        return Rate(v);
    };
    // The first match decides: a client with a union gets the eight risk and reserve rates even on
    // market 14. Without a union, permission securities and market 14 get the four rates with no
    // reserve part. An incomplete risk, or any other security, gives a message with no rates.
    if (risk.complete && riskClient.m_unionId != 0) {
        Element(message, "riskrate_long", value(true, false, false));
        Element(message, "reserate_long", value(true, false, true));
        Element(message, "riskrate_short", value(false, false, false));
        Element(message, "reserate_short", value(false, false, true));
        Element(message, "riskrate_longx", value(true, true, false));
        Element(message, "reserate_longx", value(true, true, true));
        Element(message, "riskrate_shortx", value(false, true, false));
        Element(message, "reserate_shortx", value(false, true, true));
    } else if (risk.complete && (security.IsPermissionSecurity(false) || security.m_byMarket == 14)) {
        Element(message, "regratelong", value(true, false, false));
        Element(message, "regrateshort", value(false, false, false));
        Element(message, "regratelongx", value(true, true, false));
        Element(message, "regrateshortx", value(false, true, false));
    }
    message += "</cln_sec_permissions>";
    return true;
}

bool GetClnSecPermissionsCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& session = context.TradeClient();
    // The guard lives until the return, so building and sending both happen under the trade
    // client's lock.
    CWriteGuard guard(session.GetLock());
    std::string message;
    if (!BuildClnSecPermissions(command, context.Cache(), session.Templates(), message, output)) return false;
    context.SendToClient(message);
    return true;
}

}  // namespace qxa
