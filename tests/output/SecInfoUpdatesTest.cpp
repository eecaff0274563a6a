// The sec_info_upd messages: the elements each mask bit writes by instrument kind,
// the deposit and price texts, and the changes that fail, each on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache/ops/SecurityOps.h"
#include "cache/stores/TSCache.h"
#include "model/FixedChars.h"
#include "model/SecurityData.h"
#include "output/BatchOutput.h"
#include "output/SecInfoUpdates.h"
#include "output/Support.h"

using namespace qxa;

namespace {

// Checks the update message at three levels: the writer alone, the sender over a list of changes,
// and the batch output. The helpers build a security with one primary board and a change with
// fixed values, so the cases differ by security id and mask. The ids 1 to 3 tie the parts
// together: the cache is filled with them, the changes name them, and the expected heads are
// indexed by them. The recording host keeps the sent messages apart from the logged failures.
CSecurityData Security(uint16_t secid, uint8_t market, uint8_t kind, const char* code, uint8_t primaryDecimals) {
    CSecurityData sec;
    sec.m_wSymbol = secid;
    sec.m_byMarket = market;
    sec.m_bySecType = kind;
    SetFixedChars(sec.m_code, code);
    sec.m_defaultDecimals = 1;
    CPit pit;
    pit.m_BoardID = 7;
    pit.decimals = primaryDecimals;
    pit.primary = 1;
    sec.PlacePit(pit);
    return sec;
}

// The values are filled in whatever the mask, so an element that is missing from the text is
// missing because of its bit. The zero in deposit3 shows that a chosen value is written even when
// it is zero, as 0.00.
CSecParamChange Change(uint16_t secid, uint64_t mask) {
    CSecParamChange c;
    c.secid = secid;
    c.mask = mask;
    c.deposit1 = 12345;
    c.deposit2 = 5;
    c.deposit3 = 0;
    c.minPrice = 98765;
    c.maxPrice = 123456;
    c.pointCost = 12.3456789;
    return c;
}

// The boards have 0, 2 and 3 decimals while the default is 1, so a price scaled by the wrong one
// would show: 98765 must read 98765 for security 1 and 987.65 for security 2.
struct Cache {
    Cache() {
        cache.Write([&](CacheStores& s) { return PutSecurity(s, Security(1, 4, kKindFuture, "SiH4", 0)); });
        cache.Write([&](CacheStores& s) { return PutSecurity(s, Security(2, 4, kKindOption, "Si<75>C\"", 2)); });
        cache.Write([&](CacheStores& s) { return PutSecurity(s, Security(3, 1, kKindShare, "", 3)); });
    }
    CTSCache cache{nullptr};
};

}  // namespace

TEST(SecInfoUpdates, ElementsByMaskAndKind) {
    Cache c;
    struct Case {
        uint16_t secid;
        uint64_t mask;
        std::string body;  // between the market and the end
    };
    // Elements follow the rising order of the bits: 32 | 8 still puts point_cost before maxprice.
    // Deposits have two decimals for both kinds, so 5 becomes 0.05.
    const Case cases[] = {
        {1, 3, "<buy_deposit>123.45</buy_deposit><sell_deposit>0.05</sell_deposit>"},
        {2, 3, "<bgo_c>123.45</bgo_c><bgo_nc>0.05</bgo_nc>"},
        {2, 4, "<bgo_buy>0.00</bgo_buy>"},
        {1, 8, "<point_cost>12.3457</point_cost>"},
        {2, 16 | 32, "<minprice>987.65</minprice><maxprice>1234.56</maxprice>"},
        {1, 16, "<minprice>98765</minprice>"},
        {3, 32 | 8, "<point_cost>12.3457</point_cost><maxprice>123.456</maxprice>"},
    };
    // Indexed by security id, so slot 0 is a filler. An empty code is shown as twelve question
    // marks.
    const std::string heads[] = {
        "", "<sec_info_upd><secid>1</secid><seccode>SiH4</seccode><market>4</market>",
        "<sec_info_upd><secid>2</secid><seccode>Si&lt;75&gt;C&quot;</seccode><market>4</market>",
        "<sec_info_upd><secid>3</secid><seccode>" + std::string(12, '?') + "</seccode><market>1</market>"};
    for (const Case& k : cases) {
        EXPECT_EQ(WriteSecInfoUpdateXml(Change(k.secid, k.mask), c.cache), heads[k.secid] + k.body + "</sec_info_upd>")
            << k.secid << " mask " << k.mask;
    }
}

// Each failing change is logged and passed over; those after it are still sent.
TEST(SecInfoUpdates, FailuresStayWithTheirChange) {
    Cache c;
    test::RecordingHost host;
    // The valid change stands last, so its message proves that the loop went on after five
    // failures.
    const std::vector<CSecParamChange> changes = {
        Change(3, 1), Change(3, 2), Change(1, 4), Change(1, 0), Change(99, 8), Change(1, 8),
    };
    SendSecInfoUpdates(host, changes, c.cache, "callback SecInfoUpd", 10);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "<sec_info_upd><secid>1</secid><seccode>SiH4</seccode><market>4</market><point_cost>12.3457</point_cost>"
              "</sec_info_upd>");
    EXPECT_EQ(host.messages[0].kind, 0u);
    EXPECT_EQ(host.logged, (std::vector<std::string>{
                               "Exception: callback SecInfoUpd; err: Wrong sectype (0, S1); file: SrvDsp:10",
                               "Exception: callback SecInfoUpd; err: Wrong sectype (0, S2); file: SrvDsp:10",
                               "Exception: callback SecInfoUpd; err: Wrong sectype (4,S3); file: SrvDsp:10",
                               "Exception: callback SecInfoUpd; err: SecParam mask is null.; file: SrvDsp:10",
                               "Exception: callback SecInfoUpd; err: Can not find symbol by id (99); file: SrvDsp:10",
                           }));
}

// The batch's changes go out in their block, one bad change costing only itself.
TEST(SecInfoUpdates, SentByTheBatchOutput) {
    Cache c;
    test::RecordingHost host;
    CBatchOutput output(host, c.cache);
    CMainData batch;
    batch.m_SecParams = {Change(1, 0), Change(1, 1), Change(2, 1)};
    output.OnCallbackAtom(batch, 0);
    EXPECT_EQ(host.Texts(),
              (std::vector<std::string>{
                  "<sec_info_upd><secid>1</secid><seccode>SiH4</seccode><market>4</market><buy_deposit>123.45"
                  "</buy_deposit></sec_info_upd>",
                  "<sec_info_upd><secid>2</secid><seccode>Si&lt;75&gt;C&quot;</seccode><market>4</market><bgo_c>123.45"
                  "</bgo_c></sec_info_upd>"}));
    ASSERT_EQ(host.logged.size(), 1u);
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test and leaves the number after the colon open.
    EXPECT_EQ(host.logged[0].rfind("Exception: callback SecInfoUpd; err: SecParam mask is null.; file: SrvDsp:", 0),
              0u);
}
