// get_cln_sec_permissions: the message for a client and a security under the
// client's template, the rates blocks, a damaged or missing template, the
// refusals, and hostile texts that must come back escaped.
#include "commands/PermissionCommands.h"

#include <gtest/gtest.h>

#include <string>

#include "cache/ops/ClientOps.h"
#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/ConnectionData.h"
#include "model/FixedChars.h"
#include "platform/CodePage.h"
#include "risk/RiskTemplateStore.h"

using namespace qxa;

namespace {

// The main template, stored under id 9. Its rates surface in the expected messages with two
// decimals, and the instrument entry overrides one flag for SHUT on market 1 while the other flags
// keep the template's values.
const char* const kTemplate = R"(<template name="Main" long="15" short="20" Rlong="1" Rshort="2" W="95"
    tradeable="1" marketable="1" shortable="1" longable="1">
  <instruments><instr mkt="1" seccode="SHUT" tradeable="0"/></instruments>
</template>)";

CPit Pit(uint16_t id, const char* code) {
    CPit p;
    p.m_BoardID = id;
    SetFixedChars(p.boardCode, code);
    p.primary = 1;
    p.boardKinds = 1;
    return p;
}

// Gives the security a single board whose id is secid + 100, so SBER and SHUT share the code TQBR
// under ids 112 and 113. The sum is an int, hence the cast back to 16 bits.
CSecurityData Security(uint16_t secid, uint8_t market, const char* code, const char* board, uint8_t kind = 0) {
    CSecurityData s;
    s.m_wSymbol = secid;
    s.m_byMarket = market;
    s.m_bySecType = kind;
    s.m_status = 0x0F;
    s.m_status2 = kStatus2Margin;  // may be bought on margin
    SetFixedChars(s.m_code, code);
    s.PlacePit(Pit(static_cast<uint16_t>(secid + 100), board));
    return s;
}

// The category and the union id decide which template applies and which rates are written; unionId
// 0 stands for a client outside a union.
CClient Client(uint32_t id, const char* code, uint8_t category, uint32_t unionId) {
    CClient c;
    c.m_id = id;
    SetFixedChars(c.m_code, code);
    c.m_tradingFlag = 1;
    c.m_kind = 1;
    c.m_market = 1;
    c.m_category = category;
    c.m_unionId = unionId;
    return c;
}

// The record is declared before the cache because the cache is built from its address; swapping
// the two would hand over a pointer to an object not yet constructed.
struct Fixture {
    CConnectionData record;
    CTSCache cache{&record};
    CRiskTemplateStore store;
    // Fills the cache first and the template store second. Category 3 leads to template 9,
    // category 4 to template 8, and category 0 gets no entry at all, so the client NONE has no
    // template.
    Fixture() {
        cache.Write([](CacheStores& s) {
            for (uint8_t m : {1, 7, 14}) {
                CMarket market;
                market.id = m;
                s.lists.PutMarket(market);
            }
            PutSecurity(s, Security(12, 1, "SBER", "TQBR"));
            PutSecurity(s, Security(13, 1, "SHUT", "TQBR"));
            PutSecurity(s, Security(14, 7, "IDX", "INDX", kKindIndex));
            PutSecurity(s, Security(15, 1, "A&<B>", "B\"'"));
            // Union 1 has category 5, which leads to template 9 just as client category 3 does.
            // ALONE and MEMBER therefore get the same rates, and their messages differ in which
            // rate elements are written, not in the figures behind them.
            PutUnionCategory(s, 5, 9);
            CUnionRecord u;
            SetFixedChars(u.code, "U1");
            u.category = 5;
            PutUnion(s, 1, u);
            PutClientCategory(s, 3, 9);
            PutClientCategory(s, 4, 8);  // a template the store gives up
            PutClient(s, Client(1, "ALONE", 3, 0));
            PutClient(s, Client(2, "MEMBER", 3, 1));
            PutClient(s, Client(3, "BROKEN", 4, 0));
            PutClient(s, Client(4, "NONE", 0, 0));
            PutClient(s, Client(5, "C&<\"'>", 3, 0));
            return true;
        });
        // Read only after the write above, since the lookup works on the cache and the template
        // names SHUT by its code. EXPECT is used because the ASSERT macros return from the
        // function and cannot stand in a constructor; a failed read shows its error and the test
        // goes on.
        CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(kTemplate, CacheSecurityLookup(cache));
        EXPECT_TRUE(read.ok) << read.error;
        store.Put(9, read.risk);
        // Category 4 points here, so BROKEN has a template that is known but damaged, which must
        // be told apart from having none.
        store.PutDamaged(8, "kind changed between pieces");
    }
    // On success the answer is in message; on a refusal the reason is in output. The root element
    // is dereferenced unchecked, so xml must hold one.
    bool Run(const std::string& xml, std::string& message, std::string& output) {
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        return BuildClnSecPermissions(*doc.RootElement(), cache, store, message, output);
    }
};

// The four flags in the order the message writes them, longable before shortable, which is not the
// order of the template's attributes. The messages are compared as whole strings, so the order
// matters.
const std::string kFlagsAll =
    "<tradeable>true</tradeable><marketable>true</marketable><longable>true</longable><shortable>true</shortable>";

}  // namespace

TEST(ClnSecPermissions, AnswersWithTheTemplatesFlagsAndRates) {
    Fixture f;
    struct Case {
        const char* name;
        const char* command;
        std::string message;
    };
    const std::string sber = "<security><seccode>SBER</seccode><market>1</market><board>TQBR</board></security>";
    // The rates ending in x are half of the plain ones: long 15 gives 15.00 and 7.50, short 20
    // gives 20.00 and 10.00, and in a union Rlong 1 gives 1.00 and 0.50. A closed instrument loses
    // only its tradeable flag and keeps its rates, while the index has no rate elements at all.
    // SHUT is asked for by board and code, the others by secid.
    const Case cases[] = {
        {"outside a union: regrate", "<command><secid>12</secid><client>ALONE</client></command>",
         "<cln_sec_permissions client=\"ALONE\" secid=\"12\">" + sber + kFlagsAll +
             "<regratelong>15.00</regratelong><regrateshort>20.00</regrateshort><regratelongx>7.50</regratelongx>"
             "<regrateshortx>10.00</regrateshortx></cln_sec_permissions>"},
        {"in a union: riskrate and reserate", "<command><secid>12</secid><client>MEMBER</client></command>",
         "<cln_sec_permissions client=\"MEMBER\" secid=\"12\">" + sber + kFlagsAll +
             "<riskrate_long>15.00</riskrate_long><reserate_long>1.00</reserate_long>"
             "<riskrate_short>20.00</riskrate_short><reserate_short>2.00</reserate_short>"
             "<riskrate_longx>7.50</riskrate_longx><reserate_longx>0.50</reserate_longx>"
             "<riskrate_shortx>10.00</riskrate_shortx><reserate_shortx>1.00</reserate_shortx>"
             "</cln_sec_permissions>"},
        {"an instrument the template closes",
         "<command><security><board>TQBR</board><seccode>SHUT</seccode></security><client>ALONE</client></command>",
         "<cln_sec_permissions client=\"ALONE\" secid=\"13\"><security><seccode>SHUT</seccode><market>1</market>"
         "<board>TQBR</board></security><tradeable>false</tradeable><marketable>true</marketable>"
         "<longable>true</longable><shortable>true</shortable><regratelong>15.00</regratelong>"
         "<regrateshort>20.00</regrateshort><regratelongx>7.50</regratelongx><regrateshortx>10.00</regrateshortx>"
         "</cln_sec_permissions>"},
        {"an index: not tradeable, no rates", "<command><secid>14</secid><client>ALONE</client></command>",
         "<cln_sec_permissions client=\"ALONE\" secid=\"14\"><security><seccode>IDX</seccode><market>7</market>"
         "<board>INDX</board></security><tradeable>false</tradeable><marketable>true</marketable>"
         "<longable>true</longable><shortable>true</shortable></cln_sec_permissions>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message, output;
        ASSERT_TRUE(f.Run(c.command, message, output)) << output;
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(output.empty());
    }
}

// A template the library gave up is named as damaged and gives no rates: the
// built-in values must not be shown as if the server had sent them.
TEST(ClnSecPermissions, ADamagedTemplateIsNamedAndGivesNoRates) {
    Fixture f;
    std::string message, output;
    ASSERT_TRUE(f.Run("<command><secid>12</secid><client>BROKEN</client></command>", message, output));
    EXPECT_NE(message.find("<risk_template id=\"8\" state=\"damaged\"/>"), std::string::npos) << message;
    // The bare word is enough to search for: the names of the regrate, riskrate and reserate
    // elements all contain it, and nothing else in this message does.
    EXPECT_EQ(message.find("rate"), std::string::npos) << message;
    // Without a template the built-in values serve, as for a client of no category.
    ASSERT_TRUE(f.Run("<command><secid>12</secid><client>NONE</client></command>", message, output));
    // The same string still held the damaged answer before the second call, so this also requires
    // the call to replace the text instead of adding to it.
    EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
}

TEST(ClnSecPermissions, Refusals) {
    Fixture f;
    struct Case {
        const char* command;
        // A string and not a pointer, because the Cyrillic text is converted at run time and the
        // case has to own the result.
        std::string text;
    };
    // A missing client and an empty one get the same text; an unknown code gets another, expected
    // in code page 1251 although the literal here is converted from UTF-8.
    const Case cases[] = {
        {"<command><secid>12</secid></command>", "client code not found"},
        {"<command><secid>12</secid><client></client></command>", "client code not found"},
        {"<command><secid>12</secid><client>NOBODY</client></command>",
         platform::Utf8ToCp1251("Неизвестный код клиента")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string message, output;
        EXPECT_FALSE(f.Run(c.command, message, output));
        EXPECT_EQ(output, c.text);
        EXPECT_TRUE(message.empty());
    }
    std::string message, output;
    // ALONE is a known client, so the refusal comes from secid 999, which the cache lacks. Only
    // the presence of a reason is checked, not its wording.
    EXPECT_FALSE(f.Run("<command><secid>999</secid><client>ALONE</client></command>", message, output));
    EXPECT_FALSE(output.empty());
}

// Hostile texts in the client code, the security code and the board code.
TEST(ClnSecPermissions, EveryTextIsEscaped) {
    Fixture f;
    std::string message, output;
    // The parser decodes the entities first, so the lookup sees the raw code of client 5, C&<"'>.
    // The command is escaped only to be readable XML.
    ASSERT_TRUE(f.Run("<command><secid>15</secid><client>C&amp;&lt;&quot;'&gt;</client></command>", message, output))
        << output;
    // The apostrophe came in bare and goes out as an entity, so the text is escaped anew and not
    // copied from the command.
    EXPECT_NE(message.find("client=\"C&amp;&lt;&quot;&apos;&gt;\""), std::string::npos) << message;
    EXPECT_NE(message.find("<seccode>A&amp;&lt;B&gt;</seccode>"), std::string::npos) << message;
    EXPECT_NE(message.find("<board>B&quot;&apos;</board>"), std::string::npos) << message;
    // Parsing the whole answer again catches broken markup outside the three places searched
    // above.
    TiXmlDocument doc;
    doc.Parse(message.c_str());
    EXPECT_FALSE(doc.Error()) << message;
}
