// The test server's files: the market file's <files>, the blocks they go out
// in (bytes written out by hand), and what it keeps of a file it stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testserver/FileService.h"
#include "testserver/MarketFile.h"
#include "testserver/TestServer.h"

using namespace qxa;
using testserver::OfferedFile;

namespace {

using Bytes = std::vector<uint8_t>;

}  // namespace

TEST(FileService, TheMarketFileNamesItsFiles) {
    const std::string xml = R"(<test-market><files>
      <file kind="1" id="1" name="client.upd" time="1700000000" text="abc" push="1" stop-after="2" block-size="1"/>
      <file kind="7" id="2" name="list.txt" bytes="0x41 66" description="the list" size="9"/>
    </files></test-market>)";
    testserver::MarketModel m;
    std::string error;
    ASSERT_TRUE(testserver::ParseMarket(xml, m, error)) << error;
    ASSERT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.files[0].kind, 1u);
    EXPECT_EQ(m.files[0].name, "client.upd");
    EXPECT_EQ(m.files[0].time, 1700000000u);
    EXPECT_EQ(m.files[0].data, (Bytes{'a', 'b', 'c'}));
    EXPECT_TRUE(m.files[0].push);
    EXPECT_EQ(m.files[0].stopAfter, 2u);
    EXPECT_EQ(m.files[0].blockSize, 1u);
    EXPECT_EQ(m.files[1].data, (Bytes{0x41, 66}));
    EXPECT_EQ(m.files[1].description, "the list");
    EXPECT_EQ(m.files[1].announcedSize, 9u);
    EXPECT_FALSE(m.files[1].push);

    testserver::TestServer server;
    server.SetMarket(m);
    EXPECT_TRUE(server.Files().HasEventsDue());

    for (const char* bad :
         {R"(<file kind="1" id="1" name="a" text="x" bytes="1"/>)",
          R"(<file kind="1" id="1" name="a"/><file kind="2" id="1" name="b"/>)", R"(<file kind="0" id="1" name="a"/>)",
          R"(<file kind="1" id="1"/>)", R"(<file kind="1" id="1" name="a" block-size="0"/>)"}) {
        SCOPED_TRACE(bad);
        testserver::MarketModel refused;
        EXPECT_FALSE(testserver::ParseMarket(std::string("<test-market><files>") + bad + "</files></test-market>",
                                             refused, error));
    }
}

TEST(FileService, BlocksCarryTheHeaderFirstAndTheLastFlag) {
    testserver::FileService files;
    OfferedFile f;
    f.kind = 1;
    f.id = 3;
    f.name = "u";
    f.time = 0x12345678;
    f.data = {1, 2, 3};
    f.blockSize = 2;
    f.stopAfter = 2;
    files.Offer(f);
    ASSERT_TRUE(files.Push(3));
    // Stopped after two bytes: the header block only, not flagged last.
    // 97, value 1 0x80000001, size 3, offset 0, time, "u", length 2, the bytes.
    EXPECT_EQ(files.TakeEvents(1000), (Bytes{97, 0xFC, 0xFF, 0xFF, 0xFF, 0x07, 0x30, 0x00, 0x84, 0x67, 0x45, 0x23, 0x01,
                                             'u', 0x00, 0x20, 1, 2}));
    EXPECT_FALSE(files.HasEventsDue());
    // Continued from byte 2: value 1 0xC0000001 (header, last), offset 2.
    ASSERT_TRUE(files.Push(3));
    EXPECT_EQ(files.TakeEvents(1000),
              (Bytes{97, 0xFC, 0xFF, 0xFF, 0xFF, 0x03, 0x30, 0x20, 0x84, 0x67, 0x45, 0x23, 0x01, 'u', 0x00, 0x10, 3}));
    // Whole the next time, in two blocks; the second without the header.
    ASSERT_TRUE(files.Push(3));
    const Bytes both = files.TakeEvents(1000);
    const Bytes second = {97, 0x14, 0x00, 0x00, 0x00, 0x04, 0x10, 3};
    ASSERT_GT(both.size(), second.size());
    EXPECT_EQ(Bytes(both.end() - static_cast<long>(second.size()), both.end()), second);
    // Events that do not fit the room wait for the next poll.
    ASSERT_TRUE(files.Push(3));
    EXPECT_TRUE(files.TakeEvents(5).empty());
    EXPECT_TRUE(files.HasEventsDue());
    EXPECT_FALSE(files.Push(99));
}
