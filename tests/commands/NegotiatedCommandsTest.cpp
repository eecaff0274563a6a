// The negotiated-deal and REPO order commands over a small cache and a
// recording sender: the transaction each builds from its XML, the refusals in
// the order they are checked, and the answers on acceptance, refusal and
// failure. Codes and texts longer than their fields are refused, never cut.
#include "commands/NegotiatedCommands.h"

#include <gtest/gtest.h>

#include <string>

#include "OrderTestKit.h"
#include "commands/RepoCommands.h"
#include "commands/TransactionResultText.h"
#include "model/FixedChars.h"
#include "model/Pit.h"

using namespace qxa;
using namespace ordertest;

namespace {

constexpr uint16_t kRepoShare = 11;  // REPO1, market 1: TQBR (board 1) and the REPO board PSRP (board 2)
constexpr uint32_t kLongClient = 12;

struct Harness : OrderHarness {
    Harness() {
        f.cache.Write([](CacheStores& s) {
            CSecurityData repo = Security(kRepoShare, 1, 0, "REPO1", Pit(1, "TQBR", 2, 1, 10));
            CPit board = Pit(2, "PSRP", 2, 1, 10);
            board.primary = 0;
            board.boardKinds = kBoardKindNegRepo;
            repo.PlacePit(board);
            PutSecurity(s, repo);
            PutClient(s, Client(kLongClient, "ABCDEFGHIJKL", 1));  // as long as a code may be
            return true;
        });
    }
    std::string Rps(const std::string& inner) { return Framed("newrpsorder", qxa::NewRpsOrder, inner); }
    std::string Repo(const std::string& inner) { return Framed("newrepoorder", qxa::NewRepoOrder, inner); }
    std::string ExtRepo(const std::string& inner) { return Framed("newextrepoorder", qxa::NewExtRepoOrder, inner); }
};

std::string Text(std::string_view v) { return std::string(v); }

const std::string kParties = "<secid>7</secid><client>C1</client><buysell>B</buysell>";
const std::string kDeal = kParties + "<price>12.34</price><quantity>10</quantity>";
const std::string kRepoParties = "<secid>11</secid><client>C1</client><buysell>S</buysell>";
const std::string kExtRepo = kParties + "<quantity>10</quantity><value>100</value><reporate>5</reporate>";

}  // namespace

TEST(NegotiatedCommands, NewRpsOrderBuildsTheTransaction) {
    const struct {
        std::string xml;
        int8_t refLength;
        uint16_t board;
        int32_t client;
        char side;
        int32_t price;
        int64_t quantity;
        const char *cpFirm, *matchRef, *settleCode, *brokerRef;
        int32_t refundRate;
    } cases[] = {
        {kDeal, 0, 1, 5, 'B', 1234, 10, "", "", "", "", 0},
        {"<security><board>TQBR</board><seccode>SBER</seccode></security><secid>8</secid><client>ABCDEFGHIJKL</client>"
         "<buysell>Sell</buysell><cpfirmid>FIRM56789012</cpfirmid><matchref>0123456789</matchref>"
         "<brokerref>my ref</brokerref><price>1</price><quantity>4294967295</quantity>"
         "<settlecode>Y0Y0Y0Y0Y0Y0</settlecode><refundrate>1.5</refundrate>",
         6, 1, int32_t(kLongClient), 'S', 100, 4294967295LL, "FIRM56789012", "0123456789", "Y0Y0Y0Y0Y0Y0", "my ref",
         150},
        // Empty elements count as absent.
        {kDeal + "<cpfirmid/><matchref></matchref><settlecode/><refundrate/><brokerref/>", 0, 1, 5, 'B', 1234, 10, "",
         "", "", "", 0},
        // A negative length counts the client's code against it: 4 - 2 leaves 2.
        {kDeal + "<brokerref>AB</brokerref><quantity>99</quantity>", -4, 1, 5, 'B', 1234, 10, "", "", "", "AB", 0},
        // The longest reference the field holds.
        {kDeal + "<brokerref>123456789012345678901</brokerref>", 21, 1, 5, 'B', 1234, 10, "", "", "",
         "123456789012345678901", 0},
    };
    for (const auto& c : cases) {
        Harness run;
        run.SetRefLength(c.refLength);
        run.sender.reply = Accept(42);
        EXPECT_EQ(run.Rps(c.xml), Accepted(42)) << c.xml;
        ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
        const CTransaction& t = run.sender.sent[0];
        const COrderBody& o = t.order;
        EXPECT_EQ(t.kind, TRN_NEWRPSORDER);
        EXPECT_EQ(o.secId, kShare) << c.xml;
        EXPECT_EQ(o.boardId, c.board) << c.xml;
        EXPECT_EQ(o.client, c.client) << c.xml;
        EXPECT_EQ(o.buySell, c.side) << c.xml;
        EXPECT_EQ(o.price, c.price) << c.xml;
        EXPECT_EQ(o.quantity, c.quantity) << c.xml;
        EXPECT_EQ(Text(FixedCharsView(o.cpFirmId)), c.cpFirm) << c.xml;
        EXPECT_EQ(Text(FixedCharsView(o.matchRef)), c.matchRef) << c.xml;
        EXPECT_EQ(Text(FixedCharsView(o.settleCode)), c.settleCode) << c.xml;
        EXPECT_EQ(Text(FixedCharsView(o.brokerRef)), c.brokerRef) << c.xml;
        EXPECT_EQ(o.refundRate, c.refundRate) << c.xml;
        EXPECT_EQ(o.condition, COND_NONE);
        EXPECT_TRUE(run.notes.empty());
    }
}

TEST(NegotiatedCommands, NewRpsOrderRefusals) {
    const struct {
        std::string xml;
        std::string message;  // a trailing blank: the refusal begins with it
        int8_t refLength = 0;
    } cases[] = {
        {"<client>C1</client><buysell>B</buysell><price>1</price><quantity>1</quantity>", ""},  // the resolver's
        {"<secid>7</secid><buysell>B</buysell><price>1</price><quantity>1</quantity>", "Client not found."},
        {"<secid>7</secid><client>C2</client><buysell>B</buysell>", "Client not found."},
        // Never the client of its first twelve characters.
        {"<secid>7</secid><client>ABCDEFGHIJKLM</client><buysell>B</buysell>", "Client not found."},
        {"<secid>7</secid><client>C1</client><price>1</price>", "Cannot find buysell tag."},
        {"<secid>7</secid><client>C1</client><buysell>b</buysell>", "Buysell can be only 'B' or 'S'."},
        // The server reads twelve characters of the firm: a longer code is
        // refused, never sent as its first twelve.
        {kDeal + "<cpfirmid>FIRM567890123</cpfirmid>", "Specified cpfirmid is too long"},
        {kDeal + "<cpfirmid>123456789012345678901</cpfirmid>", "Specified cpfirmid is too long"},
        {kDeal + "<matchref>01234567890</matchref>", "Specified matchref is too long"},
        {kDeal + "<brokerref>X</brokerref>", "Specified RefLen is too long"},
        {kDeal + "<brokerref>X</brokerref>", "Specified RefLen is too long", -2},
        {kDeal + "<brokerref>ABC</brokerref>", "Specified RefLen is too long", -4},
        // Whatever the type allows, no more than the field holds.
        {kDeal + "<brokerref>1234567890123456789012</brokerref>", "Specified RefLen is too long", 100},
        {kParties + "<quantity>1</quantity>", "Price not found."},
        {kParties + "<price>-5</price>", "Price have to be a number."},
        {kParties + "<price>1.2.3</price>", "Price: Failed to parse value."},
        {kParties + "<price>0.001</price>", "Price: "},
        {kParties + "<price>99999999999</price>", "Price parsing error: "},
        {"<secid>8</secid><client>F1</client><buysell>B</buysell><price>15</price>", "Price parsing error: "},
        {kParties + "<price>1</price>", "Cannot find quantity."},
        {kParties + "<price>1</price><quantity>1.5</quantity>", "Quantity have to be a number."},
        {kParties + "<price>1</price><quantity>4294967296</quantity>", "Quantity value is out of range."},
        {kDeal + "<settlecode>1234567890123</settlecode>", "Specified settlecode is too long"},
        {kDeal + "<refundrate>-1</refundrate>", "RefundRate have to be a number."},
        {kDeal + "<refundrate>12.345</refundrate>", "RefundRate: Failed to parse value."},
        {kDeal + "<refundrate>99999999999</refundrate>", "RefundRate parsing error: "},
    };
    for (const auto& c : cases) {
        Harness run;
        run.SetRefLength(c.refLength);
        ExpectRefusal(run.Rps(c.xml), c.message, c.xml);
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}

TEST(NegotiatedCommands, AnswersAndNotes) {
    {  // Accepted with id 0: a success with its id.
        Harness run;
        run.sender.reply = Accept(0);
        EXPECT_EQ(run.Rps(kDeal), Accepted(0));
    }
    {  // No reply.
        Harness run;
        run.sender.reply.reset();
        EXPECT_EQ(run.Rps(kDeal), Fail("Unknown error"));
    }
    {  // Shortfall: 10 lots of 100, 250 pieces missing -> 7 lots.
        Harness run;
        TransactionReply r;
        r.status = 9;
        r.figureB = 250;
        r.figureA = 999;
        run.sender.reply = r;
        std::string expected;
        GetTransactionResultText(expected, 9, 0, 7, 250, "", 0);
        EXPECT_EQ(run.Rps(kDeal), Fail(expected));
        EXPECT_EQ(run.ExtRepo(kExtRepo), Fail(expected));
    }
    {  // Notes mode: a reference of any length, never sent, a note once accepted.
        Harness run;
        run.notesOn = true;
        run.sender.reply = Accept(42);
        const std::string ref(40, 'r');
        EXPECT_EQ(run.Rps(kDeal + "<brokerref>" + ref + "</brokerref>"), Accepted(42));
        ASSERT_EQ(run.sender.sent.size(), 1u);
        EXPECT_EQ(run.sender.sent[0].order.brokerRef[0], 0);
        EXPECT_EQ(run.notes, std::vector<std::string>{"42 " + ref});

        TransactionReply refused;
        refused.status = 3;
        run.sender.reply = refused;
        run.notes.clear();
        EXPECT_EQ(run.Repo(kRepoParties + "<price>1</price><quantity>1</quantity><reporate>1</reporate>"
                                          "<brokerref>x</brokerref>")
                      .rfind("<result success=\"false\">", 0),
                  0u);
        EXPECT_TRUE(run.notes.empty());
    }
}

TEST(RepoCommands, NewRepoOrderBuildsTheTransaction) {
    Harness run;
    run.sender.reply = Accept(43);
    // The security has a REPO board; the order goes to the board the command names.
    EXPECT_EQ(run.Repo("<security><board>TQBR</board><seccode>REPO1</seccode></security><client>C1</client>"
                       "<buysell>B</buysell><cpfirmid>FIRM</cpfirmid><price>1.5</price><quantity>3</quantity>"
                       "<reporate>12.5</reporate><refundrate>2</refundrate>"),
              Accepted(43));
    ASSERT_EQ(run.sender.sent.size(), 1u);
    const CTransaction& t = run.sender.sent[0];
    EXPECT_EQ(t.kind, TRN_NEWRPSREPO);
    EXPECT_EQ(t.order.secId, kRepoShare);
    EXPECT_EQ(t.order.boardId, 1);
    EXPECT_EQ(t.order.price, 150);
    EXPECT_EQ(t.order.quantity, 3);
    EXPECT_EQ(t.order.repoRate, 1250);
    EXPECT_EQ(t.order.refundRate, 200);
    EXPECT_EQ(Text(FixedCharsView(t.order.cpFirmId)), "FIRM");
}

TEST(RepoCommands, NewRepoOrderRefusals) {
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        // No REPO board: refused before the client is looked at.
        {"<secid>7</secid><client>nobody</client>", "Specified security can't be traded."},
        {"<secid>11</secid><client>nobody</client>", "Client not found."},
        {kRepoParties + "<cpfirmid>123456789012345678901</cpfirmid>", "Specified cpfirmid is too long"},
        {kRepoParties + "<quantity>1</quantity>", "Price not found."},
        {kRepoParties + "<price>1</price><quantity>1</quantity><refundrate>x</refundrate>",
         "RefundRate have to be a number."},
        {kRepoParties + "<price>1</price><quantity>1</quantity>", "RepoRate not found."},
        {kRepoParties + "<price>1</price><quantity>1</quantity><reporate>-1</reporate>",
         "RepoRate have to be a number."},
        {kRepoParties + "<price>1</price><quantity>1</quantity><reporate>1.234</reporate>",
         "RepoRate: Failed to parse value."},
        {kRepoParties + "<price>1</price><quantity>1</quantity><reporate>99999999999</reporate>",
         "RepoRate parsing error: "},
    };
    for (const auto& c : cases) {
        Harness run;
        ExpectRefusal(run.Repo(c.xml), c.message, c.xml);
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}

TEST(RepoCommands, NewExtRepoOrderBuildsTheTransaction) {
    const struct {
        std::string xml;
        int64_t value;
        uint32_t term;
        int32_t start, lower, upper;
        char block;
    } cases[] = {
        {kExtRepo, 10000, 0, 0, 0, 0, 'N'},
        // A price is not read, whatever it holds.
        {kParties + "<price>oops</price><quantity>10</quantity><value>21474836.47</value><repoterm>30</repoterm>"
                    "<startdiscount>1.5</startdiscount><lowerdiscount>0.25</lowerdiscount>"
                    "<upperdiscount>3</upperdiscount><blocksecurities>Yes</blocksecurities><reporate>5</reporate>",
         2147483647, 30, 150, 25, 300, 'Y'},
        {kExtRepo + "<repoterm/><blocksecurities/>", 10000, 0, 0, 0, 0, 'N'},
        {kExtRepo + "<repoterm>2147483647</repoterm><blocksecurities>N</blocksecurities>", 10000, 2147483647, 0, 0, 0,
         'N'},
    };
    for (const auto& c : cases) {
        Harness run;
        run.sender.reply = Accept(44);
        EXPECT_EQ(run.ExtRepo(c.xml), Accepted(44)) << c.xml;
        ASSERT_EQ(run.sender.sent.size(), 1u) << c.xml;
        const CTransaction& t = run.sender.sent[0];
        EXPECT_EQ(t.kind, TRN_NEWEXTREPO);
        EXPECT_EQ(t.order.price, 0) << c.xml;
        EXPECT_EQ(t.order.quantity, 10) << c.xml;
        EXPECT_EQ(t.order.value, c.value) << c.xml;
        EXPECT_EQ(t.order.repoTerm, c.term) << c.xml;
        EXPECT_EQ(t.order.startDiscount, c.start) << c.xml;
        EXPECT_EQ(t.order.lowerDiscount, c.lower) << c.xml;
        EXPECT_EQ(t.order.upperDiscount, c.upper) << c.xml;
        EXPECT_EQ(t.order.blockSecurities, c.block) << c.xml;
        EXPECT_EQ(t.order.repoRate, 500) << c.xml;
    }
}

TEST(RepoCommands, NewExtRepoOrderRefusals) {
    const std::string q = kParties + "<quantity>10</quantity>";
    const std::string v = q + "<value>100</value>";
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {"<secid>7</secid><client>C1</client><buysell>B</buysell><cpfirmid>123456789012345678901</cpfirmid>",
         "Specified cpfirmid is too long"},
        {kParties + "<price>1</price>", "Cannot find quantity."},
        // The refund rate comes before the value.
        {q + "<refundrate>x</refundrate>", "RefundRate have to be a number."},
        {q, "Value not found."},
        {q + "<value>-1</value>", "Value have to be a number."},
        {q + "<value>1.234</value>", "Value: Failed to parse value."},
        {q + "<value>21474836.48</value>", "Value parsing error: "},
        {v + "<repoterm>30d</repoterm>", "Repoterm have to be a number."},
        {v + "<repoterm>2147483648</repoterm>", "Repoterm value is out of range."},
        {v + "<startdiscount>-1</startdiscount>", "Startdiscount have to be a number."},
        {v + "<startdiscount>1.234</startdiscount>", "Startdiscount: Failed to parse value."},
        {v + "<startdiscount>99999999999</startdiscount>", "Startdiscount parsing error: "},
        {v + "<lowerdiscount>x</lowerdiscount>", "Lowerdiscount have to be a number."},
        {v + "<lowerdiscount>1.234</lowerdiscount>", "Lowerdiscount: Failed to parse value."},
        {v + "<upperdiscount>x</upperdiscount>", "Upperdiscount have to be a number."},
        {v + "<upperdiscount>99999999999</upperdiscount>", "Upperdiscount parsing error: "},
        {v + "<blocksecurities>y</blocksecurities>", "Blocksecurities can be only 'Y' or 'N'."},
        {v, "RepoRate not found."},
        {v + "<reporate>x</reporate>", "RepoRate have to be a number."},
    };
    for (const auto& c : cases) {
        Harness run;
        ExpectRefusal(run.ExtRepo(c.xml), c.message, c.xml);
        EXPECT_TRUE(run.sender.sent.empty()) << c.xml;
    }
}
