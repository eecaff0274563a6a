// The replies of the automation interface's requests, of the margin positions
// of a list of securities (RQ_MARGIN_POS_EX) and of the password change
// (RQ_CHANGE_PWD), and the deals of a full subscription run, from outside
// bytes: a trade client logged in to the test server on loopback sends one of
// them, and the server answers it with the input's bytes (again for every
// further request of a list in several replies). Any reply reads to an answer
// or fails with a text; a list asked for again ends within its bound; nothing
// reads past the reply; the margin positions name only held securities, and
// only a refused password change carries the server's text.
//
// The input: its first byte chooses the request (taken modulo their number),
// the rest is the reply body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "model/ConnectParams.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "model/RequestCodes.h"
#include "testserver/TestServer.h"
#include "tradeclient/requests/AccountRequests.h"
#include "tradeclient/requests/IndexListRequest.h"
#include "tradeclient/requests/MarginPosExRequest.h"
#include "tradeclient/requests/MarginPosRequests.h"
#include "tradeclient/requests/OptionFamilyRequests.h"
#include "tradeclient/requests/ReportRequests.h"
#include "tradeclient/requests/ServerConfigRequests.h"
#include "tradeclient/requests/SettleCodeRequests.h"
#include "tradeclient/requests/SubscriptionRequests.h"
#include "tradeclient/requests/TickListRequests.h"
#include "tradeclient/requests/TraderRequests.h"
#include "tradeclient/session/PasswordChange.h"
#include "tradeclient/session/RequestExchange.h"
#include "tradeclient/session/TSClient.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

constexpr const char* kUser = "fuzz";
constexpr const char* kPassword = "fuzz-pw";
constexpr size_t kMaxReply = 4096;

// A share of market 1 on board 1 and a future of market 4 on board 4.
void Prefill(CacheStores& s) {
    const struct {
        uint16_t secid;
        uint8_t market;
        uint16_t board;
    } held[] = {{1, 1, 1}, {2, 4, 4}};
    for (const auto& h : held) {
        CSecurityData security;
        security.m_wSymbol = h.secid;
        security.m_byMarket = h.market;
        SetFixedChars(security.m_code, h.secid == 1 ? "SBER" : "RIZ6");
        CPit pit;
        pit.m_BoardID = h.board;
        security.PlacePit(pit);
        PutSecurity(s, security);
    }
}

struct Session {
    testserver::TestServer server;
    CConnectionData record;
    CTSClient client{&record};

    Session() {
        server.AddUser(kUser, kPassword);
        // The deals' replies and the password change's come from the input like the others.
        for (const uint8_t code : {RQ_GET_RPSREPO, RQ_CHANGE_PWD}) {
            server.SetHandler(
                code, [this, code](testserver::Connection&, CSocketStream& in, CSocketStream& out,
                                   testserver::ReplyOptions&) { server.Automation().OnRequest(code, in, out); });
        }
        if (!server.Start()) std::abort();
    }
    void Establish() {
        if (client.IsSessionEstablished()) return;
        CConnectParams p;
        p.SetLogin(kUser, kPassword, nullptr, 0);
        p.SetServers("127.0.0.1", server.Port(), "", 0, 300, 0, 0);
        p.SetLogPath("/dev/null");
        if (client.ConnectAndLogin(p) != 0) std::abort();
        client.GetCache().Write([](CacheStores& s) { Prefill(s); });
    }
};

// Each request of the interface with the code its reply answers.
struct Play {
    uint8_t code;
    void (*run)(CTSClient& c, size_t replySize);
};

void CheckBound(size_t records, size_t replySize) {
    if (records > (replySize + 1) * kMaxReplyPages) std::abort();
}

const Play kPlays[] = {
    {RQ_MONEY_POS, [](CTSClient& c, size_t n) { CheckBound(MoneyPosRequest(c, {}).records.size(), n); }},
    {RQ_DEPO_POS, [](CTSClient& c, size_t n) { CheckBound(DepoPosRequest(c, {}).records.size(), n); }},
    {RQ_POSITIONS, [](CTSClient& c, size_t n) { CheckBound(PositionsRequest(c, {}).records.size(), n); }},
    {RQ_FORTS_FIRM_MONEY, [](CTSClient& c, size_t n) { CheckBound(FortsFirmMoneyRequest(c).records.size(), n); }},
    {RQ_INDEX_RTS, [](CTSClient& c, size_t n) { CheckBound(IndexRtsRequest(c, "").records.size(), n); }},
    {RQ_INDEX_RTS,
     [](CTSClient& c, size_t n) {
         c.GetCache().Write([](CacheStores& s) { s.indexes.Clear(); });
         std::vector<CIndexRecord> out;
         IndexListRequest(c, &out);
         CheckBound(out.size(), n);
     }},
    {RQ_GET_SETTLECODE,
     [](CTSClient& c, size_t n) {
         c.GetCache().Write([](CacheStores& s) { s.lists.ClearSettleCodes(); });
         CheckBound(SettleCodeRequest(c, 0).size(), n);
     }},
    {RQ_GET_SEC_SETTLECODE, [](CTSClient& c, size_t n) { CheckBound(SecSettleCodeRequest(c, {}).codes.size(), n); }},
    {RQ_REPORT_INFO,
     [](CTSClient& c, size_t n) {
         CReportInfo r;
         ReportInfoRequest(c, r);
         CheckBound(r.entries.size(), n);
     }},
    {RQ_GET_REPORT, [](CTSClient& c, size_t) { GetReportRequest(c, {}); }},
    {RQ_SEND_MESSAGE,
     [](CTSClient& c, size_t) {
         CServerMessage m;
         m.text = "x";
         SendMessageRequest(c, m);
         c.GetCache().Write([](CacheStores& s) { s.messages.Clear(); });
     }},
    {RQ_FAMILIY_OPTIONS,
     [](CTSClient& c, size_t) {
         std::string text;
         FamilyOptionsRequest(c, {}, text);
         if (text.size() > 512) std::abort();
     }},
    {RQ_TICKS,
     [](CTSClient& c, size_t n) {
         CTicksRequest r;
         r.symbols = {{1, 1, 0}};
         CheckBound(TicksRequest(c, r), n);
     }},
    {RQ_GET_CONFIG,
     [](CTSClient& c, size_t) {
         CServerConfig config;
         GetConfigRequest(c, "cfg", config);
     }},
    {RQ_ATTACH_CLIENT,
     [](CTSClient& c, size_t) {
         std::string message;
         const uint16_t r = AttachClientRequest(c, "C1", 0, message);
         if (r > 1 && r != kAttachNotRead) std::abort();
     }},
    {RQ_MARGIN_POS, [](CTSClient& c, size_t) { MarginPosRequest(c, 1, 7, 1); }},
    {RQ_MARGIN_POS, [](CTSClient& c, size_t) { MarginPosRequest(c, 2, 7, 0); }},
    {RQ_MARGIN_POS_LIST,
     [](CTSClient& c, size_t) {
         MarginPosRequestList(c, {{1, {}}, {2, {}}}, 7, 0);
     }},
    {RQ_FOND_PORTFOLIO,
     [](CTSClient& c, size_t) {
         CFondPortfolio r;
         FondPortfolioRequest(c, r);
     }},
    {RQ_VALIDATE_TRADER,
     [](CTSClient& c, size_t) {
         std::string error;
         ValidateTraderRequest(c, {}, error);
     }},
    {RQ_CHANGE_TRADER_PWD,
     [](CTSClient& c, size_t) {
         CChangeTraderPwd r;
         ChangeTraderPwdRequest(c, r);
     }},
    {RQ_CLIENT_LIST,
     [](CTSClient& c, size_t n) {
         CClientListRequest r;
         ClientListRequest(c, r);
         CheckBound(r.clients.size(), n);
     }},
    {RQ_CLIENT_LIST,
     [](CTSClient& c, size_t n) {
         // The server's mode 'm': bare client ids.
         c.GetCache().Write([](CacheStores& s) { s.session.SetServerMode('m', 0); });
         CClientListRequest r;
         ClientListRequest(c, r);
         c.GetCache().Write([](CacheStores& s) { s.session.SetServerMode(0, 0); });
         CheckBound(r.clients.size(), n);
     }},
    {RQ_GET_RPSREPO,
     [](CTSClient& c, size_t) {
         // The first deal kind, wanted while its market is open and not yet loaded.
         c.Owner().dealSwitchA = true;
         c.Owner().dealsLoadedFirst = 0;
         c.GetCache().Write([](CacheStores& s) { s.session.serverRights = 1u << 1; });
         SubscribeRequest(c, false);
     }},
    {RQ_SEC_INIT,
     [](CTSClient& c, size_t) {
         CSecInitRecord r;
         r.requestKind = RQ_SEC_INIT;
         SecInitVerifyRequest(c, r, 1);
     }},
    {RQ_MARGIN_POS_EX,
     [](CTSClient& c, size_t) {
         // Securities 1 and 2 are held, 9 is not: only a held one comes back, and
         // no more of them than were asked for.
         const std::vector<uint16_t> asked = {1, 9, 2};
         const CMarginPosExReply r = MarginPosExRequest(c, asked, 7, true);
         if (r.securities.size() > asked.size()) std::abort();
         for (const MarginPosListEntry& e : r.securities)
             if (e.secid != 1 && e.secid != 2) std::abort();
     }},
    {RQ_CHANGE_PWD,
     [](CTSClient& c, size_t n) {
         ChangePwdRecord r;
         std::copy_n("old-pw", 6, r.szOldPWD.begin());
         std::copy_n("new-pw", 6, r.szNewPWD.begin());
         const int32_t status = ChangePwdRequest(c, r);
         // Only a refusal with its text carries one, never longer than the reply.
         if ((status != 2 && !r.resultText.empty()) || r.resultText.size() > n) std::abort();
     }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size - 1 > kMaxReply) return 0;
    static Session* session = new Session();
    session->Establish();
    const Play& play = kPlays[data[0] % (sizeof kPlays / sizeof kPlays[0])];
    session->server.Automation().SetReplies(play.code, {std::vector<uint8_t>(data + 1, data + size)});
    try {
        play.run(session->client, size - 1);
    } catch (const std::exception&) {
        // A reply it cannot read: the failure's text was logged.
    }
    return 0;
}
