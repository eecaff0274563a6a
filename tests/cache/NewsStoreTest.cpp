// The news store: headers, the joining of body parts across batches, the bounds of
// one item, and the unpacking of packed bodies.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "cache/stores/NewsStore.h"

using namespace qxa;

namespace {

CNewsBody Part(uint32_t id, const std::string& bytes, bool last, bool closed = false) {
    CNewsBody body;
    body.newsId = id;
    body.data.assign(bytes.begin(), bytes.end());
    body.length = static_cast<uint32_t>(bytes.size());
    body.firstFlag = last;
    body.secondFlag = closed;
    return body;
}

// Joins the batch; the drop lines (the caller's to log) go to `drops` when given.
bool Merge(CNewsStore& store, std::vector<CNewsBody>& batch, std::vector<std::string>* drops = nullptr) {
    std::vector<std::string> lines;
    const bool joined = store.MergeBodies(batch, lines);
    if (drops) drops->insert(drops->end(), lines.begin(), lines.end());
    return joined;
}

std::string Text(const CNewsBody& body) { return std::string(body.data.begin(), body.data.begin() + body.length); }

// The packed form: the unpacked length (4 bytes, little-endian), then the zlib stream.
std::string Packed(const std::string& text, uint32_t claimed) {
    uLongf size = compressBound(text.size());
    std::string stream(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                       text.size()),
              Z_OK);
    stream.resize(size);
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(claimed >> (8 * i));
    return out + stream;
}

}  // namespace

TEST(NewsStore, HeadersByIdAndTheOldest) {
    CNewsStore store;
    EXPECT_EQ(store.OldestId(), -1);
    EXPECT_FALSE(store.HasHeader(7));
    try {
        store.HeaderFlags(7);
        FAIL() << "no header 7";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Header with id = 7 not found");
    }
    store.AddHeader(1000, 0x80);
    store.AddHeader(7, 0);
    store.AddHeader(7, 0x81);  // replaces
    EXPECT_TRUE(store.HasHeader(7));
    EXPECT_EQ(store.HeaderFlags(7), 0x81);
    EXPECT_EQ(store.HeaderFlags(1000), 0x80);
    EXPECT_EQ(store.OldestId(), 7);
    // Ids compare as signed numbers: one beyond 2^31 - 1 counts as the oldest.
    store.AddHeader(0x80000005u, 0);
    EXPECT_EQ(store.OldestId(), int64_t{-2147483643});
    store.Clear();
    EXPECT_EQ(store.OldestId(), -1);
    EXPECT_FALSE(store.HasHeader(1000));
}

TEST(NewsStore, PartsJoinAcrossBatches) {
    CNewsStore store;
    // One batch: a body in one piece stays; the first part of another is kept.
    std::vector<CNewsBody> batch{Part(1, "whole", true), Part(2, "Hel", false)};
    EXPECT_TRUE(Merge(store, batch));
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(Text(batch[0]), "whole");
    EXPECT_EQ(store.PendingCount(), 1u);
    // The next batches bring the middle and the last part.
    batch = {Part(2, "lo, ", false)};
    EXPECT_TRUE(Merge(store, batch));
    EXPECT_TRUE(batch.empty());
    batch = {Part(3, "x", true), Part(2, "world", true)};
    EXPECT_TRUE(Merge(store, batch));
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(Text(batch[0]), "x");
    EXPECT_EQ(batch[1].newsId, 2u);
    EXPECT_EQ(Text(batch[1]), "Hello, world");
    EXPECT_EQ(batch[1].length, 12u);
    EXPECT_EQ(store.PendingCount(), 0u);
}

TEST(NewsStore, TwoPartsInOneBatchLeaveOneBody) {
    CNewsStore store;
    std::vector<CNewsBody> batch{Part(5, "ab", false), Part(5, "cd", true)};
    EXPECT_TRUE(Merge(store, batch));
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(Text(batch[0]), "abcd");
    EXPECT_EQ(store.PendingCount(), 0u);
}

TEST(NewsStore, APartForAClosedItemIsRefused) {
    CNewsStore store;
    std::vector<CNewsBody> batch{Part(5, "ab", false, true)};
    EXPECT_TRUE(Merge(store, batch));
    batch = {Part(5, "cd", true)};
    EXPECT_FALSE(Merge(store, batch));
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(store.PendingCount(), 1u);  // it waits for the next login
    store.Clear();
    EXPECT_EQ(store.PendingCount(), 0u);
}

// An item past its bounds is dropped, and so is the rest of it as it comes; the
// next item of the same id starts afresh.
TEST(NewsStore, AnItemPastItsBoundsIsDropped) {
    struct Case {
        const char* name;
        uint32_t parts;
        std::string part;
        std::string drop;  // how the line for the log begins
    };
    const Case cases[] = {
        {"parts", CNewsStore::kMaxParts + 1, "p", "News body 9 dropped (too many parts): "},
        {"bytes", CNewsStore::kMaxItemBytes / 60000 + 2, std::string(60000, 'b'), "News body 9 dropped (too long): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNewsStore store;
        bool joined = true;
        std::vector<std::string> drops;
        for (uint32_t i = 0; i < c.parts; ++i) {
            std::vector<CNewsBody> batch{Part(9, c.part, false)};
            joined = Merge(store, batch, &drops) && joined;
            EXPECT_TRUE(batch.empty());
        }
        EXPECT_FALSE(joined);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0].rfind(c.drop, 0), 0u) << drops[0];
        EXPECT_EQ(store.PendingCount(), 0u);
        // The rest of the dropped item, its last part included, goes too.
        std::vector<CNewsBody> batch{Part(9, "tail", false), Part(9, "end", true)};
        EXPECT_FALSE(Merge(store, batch));
        EXPECT_TRUE(batch.empty());
        // Then the id is an item like any other.
        batch = {Part(9, "new ", false), Part(9, "item", true)};
        EXPECT_TRUE(Merge(store, batch));
        ASSERT_EQ(batch.size(), 1u);
        EXPECT_EQ(Text(batch[0]), "new item");
    }
}

TEST(NewsStore, AtMostSoManyItemsWait) {
    CNewsStore store;
    std::vector<std::string> drops;
    for (uint32_t id = 1; id <= CNewsStore::kMaxPendingItems + 1; ++id) {
        std::vector<CNewsBody> batch{Part(id, "first", false)};
        Merge(store, batch, &drops);
    }
    EXPECT_EQ(store.PendingCount(), CNewsStore::kMaxPendingItems);
    EXPECT_EQ(drops, (std::vector<std::string>{"News body 1 dropped (too many news items pending): 1 parts, 5 bytes"}));
    // The oldest went to make room; the newest still completes.
    std::vector<CNewsBody> batch{Part(1, " last", true), Part(CNewsStore::kMaxPendingItems + 1, " last", true)};
    EXPECT_FALSE(Merge(store, batch));
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(Text(batch[0]), "first last");
}

TEST(NewsStore, UnpackPackedBodies) {
    const std::string text = "Dividends: 12.5 per share. " + std::string(500, 'x');
    CNewsBody body = Part(4, Packed(text, static_cast<uint32_t>(text.size())), true);
    EXPECT_TRUE(UnpackNewsBody(body));
    EXPECT_EQ(Text(body), text);
    EXPECT_EQ(body.data.size(), text.size());

    // A damaged stream leaves the body as it was.
    std::string damaged = Packed(text, static_cast<uint32_t>(text.size()));
    damaged[6] ^= 0x55;
    damaged[7] ^= 0x55;
    body = Part(4, damaged, true);
    EXPECT_FALSE(UnpackNewsBody(body));
    EXPECT_EQ(Text(body), damaged);
    // A claimed length too short for the text fails the same way.
    body = Part(4, Packed(text, 10), true);
    EXPECT_FALSE(UnpackNewsBody(body));
}

TEST(NewsStore, UnpackRefusals) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"abc", "Failed to unpack body! Wrong package length (news_id = 4)"},
        {"", "Failed to unpack body! Wrong package length (news_id = 4)"},
        // Refused from the claim alone, before anything is allocated for it.
        {Packed("short", 0xFFFFFFFFu),
         "Failed to unpack body! Unpacked length 4294967295 is above the limit "
         "(news_id = 4)"},
        {Packed("short", kMaxNewsTextLength + 1), "Failed to unpack body! Unpacked length " +
                                                      std::to_string(kMaxNewsTextLength + 1) +
                                                      " is above the limit (news_id = 4)"},
    };
    for (const Case& c : cases) {
        CNewsBody body = Part(4, c.bytes, true);
        try {
            UnpackNewsBody(body);
            ADD_FAILURE() << "no refusal for " << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_EQ(Text(body), c.bytes);
    }
    // The bound itself is allowed.
    const std::string text(kMaxNewsTextLength, 'n');
    CNewsBody body = Part(4, Packed(text, kMaxNewsTextLength), true);
    EXPECT_TRUE(UnpackNewsBody(body));
    EXPECT_EQ(body.length, kMaxNewsTextLength);
}
