// The replies of the file requests, read from bytes written out by hand: each
// field where it stands, and the text of every reply that falls short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tradeclient/files/FileReplies.h"
#include "transport/SocketStream.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;

struct Reply {
    CSocketStream stream;
    explicit Reply(const Bytes& body) {
        static const uint8_t kNone = 0;
        EXPECT_TRUE(stream.SetExternalData(body.empty() ? &kNone : body.data(), static_cast<uint32_t>(body.size())));
    }
};

std::string Text(const char* failure) { return failure ? failure : ""; }

}  // namespace

TEST(FileReplies, SendFileStatus) {
    struct Case {
        Bytes body;
        const char* text;
        uint8_t status;
    };
    const Case cases[] = {
        {{}, "RQ_SEND_FILE return incorrect buffer", 0},
        {{0x00}, "", 0},
        {{0x01}, "", 1},
        {{0x06}, "", 6},
        {{0x07}, "RQ_SEND_FILE return incorrect buffer 2", 7},
        {{0xFF}, "RQ_SEND_FILE return incorrect buffer 2", 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reply r(c.body);
        uint8_t status = 0;
        EXPECT_EQ(Text(ReadSendFileReply(r.stream, status)), c.text);
        EXPECT_EQ(status, c.status);
    }
}

TEST(FileReplies, GetFileEntry) {
    // Id 7, values 100, 0x12345678 and -2, the description "list".
    const Bytes whole = {0x70, 0x41, 0x06, 0x84, 0x67, 0x45, 0x23, 0x01, 0x28, 'l', 'i', 's', 't', 0x00};
    CFileInfo entry;
    entry.kind = 7;
    std::copy_n("kept.txt", 9, entry.fileName.begin());
    {
        Reply r(whole);
        ASSERT_EQ(Text(ReadGetFileReply(r.stream, entry)), "");
    }
    EXPECT_EQ(entry.fileId, 7u);
    EXPECT_EQ(entry.value1, 100u);
    EXPECT_EQ(entry.value2, 0x12345678u);
    EXPECT_EQ(entry.value3, static_cast<uint32_t>(-2));
    EXPECT_EQ(std::string(entry.description.data()), "list");
    EXPECT_EQ(entry.kind, 7u);
    EXPECT_EQ(std::string(entry.fileName.data()), "kept.txt");
    // Cut anywhere, the description's end included.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{8}, size_t{9}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        Reply r(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        CFileInfo short_;
        EXPECT_EQ(Text(ReadGetFileReply(r.stream, short_)), "RQ_GET_FILE incorrect buffer");
    }
}

TEST(FileReplies, UploadAnswer) {
    const auto fresh = [] {
        CUploadDescriptor d;
        d.position = 5;
        d.name = "up";
        d.valueA = 1;
        d.valueB = 2;
        return d;
    };
    {
        // Status 1: the name "srv", value A 9 and the third value -3.
        Reply r({0x01, 's', 'r', 'v', 0x00, 0x90, 0x38});
        CUploadDescriptor d = fresh();
        uint8_t status = 0;
        ASSERT_EQ(Text(ReadUploadReply(r.stream, d, status)), "");
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(d.name, "srv");
        EXPECT_EQ(d.valueA, 9);
        EXPECT_EQ(d.valueB, 2);
        EXPECT_EQ(d.valueC, -3);
        EXPECT_EQ(d.position, 0);
    }
    struct Case {
        Bytes body;
        const char* text;
        uint8_t status;
    };
    const Case cases[] = {
        {{}, "RQ_UPLOAD incorrect server response", 0xEE},  // no status read
        {{0x00}, "", 0},
        {{0x02, 's', 0x00}, "", 2},  // only status 1 carries the fields
        {{0x01}, "RQ_UPLOAD incorrect server response 2", 1},
        {{0x01, 's', 'r', 'v', 0x00, 0x90}, "RQ_UPLOAD incorrect server response 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reply r(c.body);
        CUploadDescriptor d = fresh();
        uint8_t status = 0xEE;
        EXPECT_EQ(Text(ReadUploadReply(r.stream, d, status)), c.text);
        EXPECT_EQ(status, c.status);
        // A short or other answer leaves the descriptor as it was.
        EXPECT_EQ(d.name, "up");
        EXPECT_EQ(d.position, 5);
    }
}

TEST(FileReplies, PacketFiguresStopAtTheReplysEnd) {
    // Kind 7: quantity, money, spare per id. Id 10: 5, 700, -1; id 20: 0, 1, then the reply ends.
    const Bytes body = {0x50, 0xC1, 0x2B, 0x18, 0x00, 0x10};
    Reply r(body);
    const std::vector<uint32_t> ids = {10, 20, 30};
    CSecPacketItem result(7, 1);
    size_t next = 0;
    ReadPacketReply(r.stream, 7, ids, next, ids.size(), result);
    // Only the id read whole is answered; the next request starts at id 20.
    EXPECT_EQ(next, 1u);
    ASSERT_EQ(result.results.size(), 1u);
    EXPECT_EQ(result.clientIds, (std::vector<uint32_t>{10}));
    EXPECT_EQ(result.results[0].clientId, 10u);
    EXPECT_EQ(result.results[0].quantity, 5);
    EXPECT_EQ(result.results[0].money, 700);
    EXPECT_EQ(result.results[0].spare, -1);
    // Never past the ids that were sent, whatever the reply holds.
    Reply more({0x50, 0x60, 0x70});
    CSecPacketItem quantities(1, 1);
    size_t from = 1;
    ReadPacketReply(more.stream, 1, ids, from, 2, quantities);
    EXPECT_EQ(from, 2u);
    ASSERT_EQ(quantities.results.size(), 1u);
    EXPECT_EQ(quantities.results[0].clientId, 20u);
    EXPECT_EQ(quantities.results[0].quantity, 5);
}
