#pragma once
// The scripted market the test server serves: the start-up lists it answers
// RQ_STARTUP with, the securities, clients and money that later events of the
// main data request will come from, the server's time zone and the answers of
// the second login step. Texts are held in Windows-1251, as they go on the wire.
// The `--market` file (MARKET.md) fills it; tests may build one by hand.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testserver/EdpRateEvents.h"
#include "testserver/OfferedFile.h"
#include "testserver/MarketData.h"
#include "testserver/MultilegEvents.h"
#include "testserver/RiskTemplates.h"
#include "testserver/TradeEvents.h"

namespace qxa {

namespace testserver {

struct MarketRecord {
    uint8_t id = 0;    // 255 is the list's end marker
    std::string code;  // at most 10 characters
    std::string name;  // at most 24
    uint8_t pipeFlag = 0;
    uint8_t keyColumn = 0;  // id of the column that identifies the market's securities
    uint8_t extra = 0;      // the record's third byte
    uint8_t currency = 0;   // the market's default currency id
};

struct BoardTypeRecord {
    uint8_t id = 0;
    std::string name;  // at most 32
    std::string code;  // at most 8
    uint8_t extra = 0;
};

struct BoardRecord {
    uint16_t id = 0;  // 65535 is the end marker
    uint8_t market = 0;
    std::string code;    // at most 7
    std::string name;    // at most 30
    uint16_t kinds = 0;  // the kinds of transactions the board takes
    uint8_t kind = 0;
    std::string secondCode;  // at most 8
    uint8_t extra = 0;
    uint8_t type = 0;  // board type id
};

struct SecTypeRecord {
    uint8_t id = 0;
    std::string code;  // at most 10
    std::string name;  // at most 24
    uint8_t lastByte = 0;
    uint8_t orderOptions = 0;
    char character = 0;
};

struct CandleKindRecord {
    uint8_t id = 0;
    std::string name;  // at most 12
    int32_t period = 0;
    int32_t second = 0;
};

struct ColumnRecord {
    uint8_t id = 0;
    uint8_t format = 0;
    std::string caption;    // at most 32; a leading '*' marks a starred column
    std::string shortName;  // at most 16
};

// Kept for the events of later stages; not part of the start-up data.
struct SecurityRecord {
    uint16_t id = 0;
    std::string code;
    std::string name;
    std::string isin;
    uint8_t type = 0;  // security type id
    uint8_t currency = 0;
    int32_t lot = 1;
    int32_t decimals = 0;
    int32_t priceStep = 1;         // in units of the last decimal
    std::vector<uint16_t> boards;  // board ids, in file order; the first is the primary board
    std::string mic;               // at most 5
    std::string ticker;            // at most 25
    bool inSnapshot = true;        // false: only the securities inquiry brings it
    int32_t price = 0;             // the record's current price, in the security's decimals
};

// A client account as the new-client event carries it.
struct ClientRecord {
    uint32_t id = 0;
    std::string code;                // at most 12
    std::string name;                // at most 64; the file's own label, not sent
    std::string secondCode;          // at most 32
    uint8_t flags = 1;               // bit 0: may trade; bit 1: the second flag
    uint8_t kind = 0;                // 0 spot, 1 risk, 2 leverage, 3 margin_level, 4 mct
    uint8_t market = 255;            // 255: any market
    std::string derivativesAccount;  // at most 7
    uint8_t accountType = 0;
    uint8_t currency = 1;  // money id 1 to 8
    uint16_t marginPercent = 100;
    uint8_t category = 0;     // 0: none
    uint32_t unionId = 0;     // 0: none
    std::string classFilter;  // at most 15
    uint8_t routingScheme = 0;
};

// A union (a united account); its members are the clients that name it.
struct UnionRecord {
    uint32_t id = 0;
    std::string code;  // at most 20
    std::string name;  // at most 32
    uint8_t category = 0;
};

// A client or union category and the risk template that serves it.
struct CategoryRecord {
    uint8_t id = 0;
    uint8_t templateId = 0;
};

struct VenueRecord {
    uint8_t id = 0;
    std::string code;  // at most 12
    std::string name;  // at most 30
};

struct RouteRecord {
    uint8_t id = 0;    // 255 ends a scheme's routes
    std::string code;  // at most 12
    std::string name;  // at most 30
};

struct RoutingSchemeRecord {
    uint8_t id = 0;  // 255 drops every scheme
    std::vector<RouteRecord> routes;
};

struct FamilyMember {
    std::string code;  // at most 6
    uint32_t first = 0;
    int32_t second = 0;
};

struct FamilyRecord {
    uint16_t id = 0;
    std::string text;  // at most 512, sent when the family is complete
    std::vector<FamilyMember> members;
};

// The accounts besides the clients, and whether the first snapshot carries them.
struct AccountsModel {
    bool send = false;  // true: the snapshot carries these and the clients
    std::vector<VenueRecord> venues;
    std::vector<RoutingSchemeRecord> routingSchemes;
    std::vector<FamilyRecord> families;
    std::vector<CategoryRecord> clientCategories;
    std::vector<CategoryRecord> unionCategories;
    std::vector<UnionRecord> unions;
};

// A resting order of the market's other traders (the `<orders>` section):
// incoming orders trade against it.
struct RestingOrderRecord {
    uint16_t security = 0;
    uint16_t board = 0;
    char side = 'B';  // 'B' or 'S'
    int32_t price = 0;
    int32_t quantity = 0;
};

// A US-form trade or a report of a trader (the `<orders>` section): the
// sessions of the login get it when they are new to trading.
struct TraderUsTrade {
    std::string login;
    UsTradeEvent trade;
};
struct TraderReport {
    std::string login;
    ReportEvent report;
};

// A multileg order or trade of a trader (the `<orders>` section), sent like
// the reports.
struct TraderMultilegOrder {
    std::string login;
    MultilegOrderEvent order;
};
struct TraderMultilegTrade {
    std::string login;
    MultilegTradeEvent trade;
};

// A money position: the opening balance of one register (amount in units of
// the currency; currency 0: the client's).
struct MoneyRecord {
    uint32_t client = 0;
    uint8_t currency = 0;
    double amount = 0;
    uint8_t reg = 1;  // 0 "C" to 6 "R"
};

// A security position: the opening balance in pieces of one register.
struct SecurityPositionRecord {
    uint32_t client = 0;
    uint16_t security = 0;
    int64_t quantity = 0;
    uint8_t reg = 1;
    std::string averagePrice;  // a decimal number as text (at most 15); empty: none
    bool initial = false;      // reported by the initial-position event (register 1)
    std::optional<int64_t> operations;
};

// A client's derivatives money, in hundredths.
struct DerivativesMoneyRecord {
    uint32_t client = 0;
    std::optional<int64_t> variationMargin;
    std::optional<int64_t> marginRequirement;
    std::optional<int64_t> financialResult;
};

// A client counted in an aggregate client.
struct MembershipRecord {
    uint32_t client = 0;
    uint32_t aggregate = 0;
};

inline constexpr uint32_t kDefaultPageSize = 100;

// What the `<money>` section holds besides the money positions.
struct PositionsModel {
    bool kept = false;  // the file has the section: the server keeps positions and fills move them
    std::vector<SecurityPositionRecord> securities;
    std::vector<DerivativesMoneyRecord> derivatives;
    std::vector<MembershipRecord> memberships;
    std::optional<int32_t> derivativesSession;  // sent after the positions
    uint32_t pageSize = kDefaultPageSize;       // records per holdings or limits reply
};

// A zone rule of the 16-byte wire form: the biases in minutes (UTC is local
// time plus the bias), then the starts of daylight and of standard time as
// month (0: no daylight time), day of the week, occurrence, hour, minute.
struct ZoneRule {
    int16_t bias = 0;
    int16_t standardBias = 0;
    int16_t daylightBias = 0;
    std::array<uint8_t, 5> daylightStart{};
    std::array<uint8_t, 5> standardStart{};
};

// The answer to one kind of RQ_LOGIN_EXT.
struct LoginExtReply {
    int32_t action = 1;   // 1: no second step is offered
    int32_t second = 0;   // the number sent with the action
    std::string message;  // at most 256
    int32_t value = 0;    // sent only with action 7
};

// A user who logs in with a crypto provider, and its certificate file.
struct ProviderUserEntry {
    std::string login;
    uint32_t kind = 0;
    std::string certFile;
};

struct MarketModel {
    std::vector<MarketRecord> markets;
    uint16_t startupFlags = 0;  // the word after the markets' end marker
    std::vector<BoardTypeRecord> boardTypes;
    std::vector<BoardRecord> boards;
    std::vector<SecTypeRecord> secTypes;
    std::vector<CandleKindRecord> candleKinds;
    std::vector<ColumnRecord> columns;
    std::vector<SecurityRecord> securities;
    // Sent in every snapshot after the securities.
    std::vector<EdpRateRecord> edpRates;
    std::vector<ClientRecord> clients;
    std::vector<MoneyRecord> money;
    PositionsModel positions;
    AccountsModel accounts;

    // The zone RQ_TIME reports; none: the server's own offset, without daylight rules.
    std::optional<ZoneRule> zone;
    // The session: the RQ_PWD reply's second-step byte (2: RQ_LOGIN_EXT follows),
    // and the RQ_LOGIN_EXT answer per kind of request.
    std::optional<uint8_t> secondStep;
    // The RQ_PWD reply's pipe status word, the rights the session has (0x30:
    // derivatives holdings and limits may be asked for).
    std::optional<uint32_t> pipeStatus;
    std::map<int32_t, LoginExtReply> loginExt;
    // The provider logins: the CA certificate file and the users (none: no provider kind).
    std::string providerCa;
    std::vector<ProviderUserEntry> providerUsers;
    // Kind 5: the server's own key and certificate (empty: no kind 5).
    std::string providerSslKey;
    std::string providerSslCert;

    // Replies to the RQ_MAIN polls after the snapshot, one per poll in this order
    // (what TestServer::QueueMainReply queues): each the bytes of its events.
    std::vector<std::vector<uint8_t>> mainReplies;

    // What subscribed sessions are streamed, the history and the ticks they ask for.
    MarketData marketData;

    // The resting orders the books start with, in file order (time priority).
    std::vector<RestingOrderRecord> orders;
    std::vector<TraderUsTrade> usTrades;
    std::vector<TraderReport> reports;
    std::vector<TraderMultilegOrder> multilegOrders;
    std::vector<TraderMultilegTrade> multilegTrades;

    // The risk templates RQ_INQUIRE_UT answers with, and their changes later on.
    RiskTemplatesModel riskTemplates;

    // The files the server offers (RQ_GET_FILE); those marked push go out
    // in the polls without being asked.
    std::vector<OfferedFile> files;
};

}  // namespace testserver

}  // namespace qxa
