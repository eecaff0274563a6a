// The command table: every command id in the order of registration, whether it
// needs a ready connection, and its handler. A command is registered once its
// handler exists; until then its id answers "Unknown command.".
#include "api/CommandRegistry.h"
#include "commands/ConnectionCommands.h"
#include "commands/CondOrderCommands.h"
#include "commands/CspCommand.h"
#include "commands/MarketDataCommands.h"
#include "commands/MaxBuySellCommand.h"
#include "commands/McPortfolioCommand.h"
#include "commands/NegotiatedCommands.h"
#include "commands/NewsCommands.h"
#include "commands/OrderCommands.h"
#include "commands/PasswordCommands.h"
#include "commands/PermissionCommands.h"
#include "commands/PortfolioCommands.h"
#include "commands/PortfolioMctCommand.h"
#include "commands/PositionCommands.h"
#include "commands/ReferenceCommands.h"
#include "commands/RepoCommands.h"
#include "commands/ReportCommands.h"
#include "commands/SecuritiesCommands.h"
#include "commands/ServiceCommands.h"
#include "commands/StopOrderCommands.h"
#include "commands/UnitedFigureCommands.h"

namespace qxa {

namespace {

// The rows are plain constants built at compile time, so the table is ready when InitInstance
// registers the commands at library load, whatever the order in which other static objects are set
// up.
struct CommandRow {
    // A string literal with static storage, so the pointer stays valid as long as the library is
    // loaded.
    const char* id;
    // Either 0 or kNeedsReady. Nothing here tests it; it is handed unchanged to the registry.
    uint32_t flags;
    // Null marks a row that is listed but has no handler, and both functions below test for it.
    CommandHandler handler;
};

// Five rows carry 0: set_csp, connect, authenticate, disconnect and get_connector_version. Connect
// and authenticate could not demand a ready connection, since they run before there is one. Both
// functions below walk this array, so adding a row needs no change in them.
constexpr CommandRow kCommands[] = {
    {"set_csp", 0, &SetCspCommand},
    {"connect", 0, &ConnectCommand},
    {"authenticate", 0, &AuthenticateCommand},
    {"disconnect", 0, &DisconnectCommand},
    {"gethistorydata", kNeedsReady, &GetHistoryDataCommand},
    {"subscribe", kNeedsReady, &SubscribeCommand},
    {"unsubscribe", kNeedsReady, &UnsubscribeCommand},
    {"makeordown", kNeedsReady, &MakeOrderOwnCommand},
    {"neworder", kNeedsReady, &NewOrderCommand},
    {"moveorder", kNeedsReady, &MoveOrderCommand},
    {"change_pass", kNeedsReady, &ChangePassCommand},
    {"newcondorder", kNeedsReady, &NewCondOrderCommand},
    {"newstoporder", kNeedsReady, &NewStopOrderCommand},
    {"newrpsorder", kNeedsReady, &NewRpsOrderCommand},
    {"newrepoorder", kNeedsReady, &NewRepoOrderCommand},
    {"newmrepoorder", kNeedsReady, &NewExtRepoOrderCommand},
    {"newreport4", kNeedsReady, &NewReport4Command},
    {"cancelorder", kNeedsReady, &CancelOrderCommand},
    {"cancelstoporder", kNeedsReady, &CancelStopOrderCommand},
    {"cancelnegdeal", kNeedsReady, &CancelNegDealCommand},
    {"cancelreport4", kNeedsReady, &CancelReport4Command},
    {"get_forts_positions", kNeedsReady, &GetFortsPositionsCommand},
    {"get_client_limits", kNeedsReady, &GetClientLimitsCommand},
    {"get_markets", kNeedsReady, &GetMarketsCommand},
    {"server_status", kNeedsReady, &ServerStatusCommand},
    {"get_securities", kNeedsReady, &GetSecuritiesCommand},
    {"get_servtime_difference", kNeedsReady, &GetServerTimeDifferenceCommand},
    {"get_portfolio", kNeedsReady, &GetPortfolioCommand},
    {"get_portfolio_mct", kNeedsReady, &GetPortfolioMctCommand},
    {"get_united_portfolio", kNeedsReady, &GetUnitedPortfolioCommand},
    {"get_mc_portfolio", kNeedsReady, &GetMcPortfolioCommand},
    {"get_max_buy_sell_tplus", kNeedsReady, &GetMaxBuySellCommand},
    {"subscribe_ticks", kNeedsReady, &SubscribeTicksCommand},
    {"get_old_news", kNeedsReady, &GetOldNewsCommand},
    {"get_news_body", kNeedsReady, &GetNewsBodyCommand},
    {"get_server_id", kNeedsReady, &GetServerIdCommand},
    {"get_connector_version", 0, &GetConnectorVersion},
    {"get_securities_info", kNeedsReady, &GetSecuritiesInfoCommand},
    {"get_united_equity", kNeedsReady, &GetUnitedEquityCommand},
    {"get_united_go", kNeedsReady, &GetUnitedGoCommand},
    {"get_cln_sec_permissions", kNeedsReady, &GetClnSecPermissionsCommand},
};

}  // namespace

// Applies the opposite test to RegisterCommands over the same rows, so each row is either
// registered or reported here. As every row has a handler at present, the result is empty.
std::vector<std::string> CommandsNotBuilt() {
    std::vector<std::string> ids;
    for (const CommandRow& row : kCommands)
        if (!row.handler) ids.emplace_back(row.id);
    return ids;
}

// The one context is passed along with every handler. CQXmlAccessDLLApp passes its dispatcher,
// which it declares before the registry and which is therefore destroyed after it; keep that
// order.
void RegisterCommands(CommandRegistry& registry, CommandContext& context) {
    for (const CommandRow& row : kCommands) {
        // The check keeps a null function pointer out of the registry.
        if (row.handler) registry.Register(row.id, context, row.handler, row.flags);
    }
}

}  // namespace qxa
