// The field container: its packed form as golden bytes, the setter rules,
// and refusal of malformed outside data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "transport/Pool.h"
#include "transport/XMessage.h"

using namespace qxa;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends v lowest byte first whatever the byte order of the host: 0x0102 becomes 02 01 00 00.
void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Header of a packed container: magic, named count, names size, field count.
Bytes Header(uint32_t named, uint32_t namesSize, uint32_t fields) {
    // The header is 16 bytes: the magic at offset 0, the named count at 4, the names size at 8 and
    // the field count at 12. The names begin at 16, and the tests below rely on these offsets.
    Bytes b = {0x17, 0x78, 0x4D, 0x69};
    U32(b, named);
    U32(b, namesSize);
    U32(b, fields);
    return b;
}

// Packs into a buffer of exactly PackedSize bytes, so a size that disagrees with what Pack needs
// shows up here.
Bytes Packed(const xMessage& m) {
    Bytes b(m.PackedSize());
    EXPECT_TRUE(m.Pack(b.data(), static_cast<uint32_t>(b.size())));
    return b;
}

// The system parameters as a server sends them, written out by hand.
const Bytes kSysParams = [] {
    // The names size is 0 for now and is patched in at offset 8 once the table is known.
    Bytes b = Header(4, 0, 4);
    // Each name is followed by the index of its field as decimal text. The names are in
    // alphabetical order while the indexes run 3, 2, 1, 0. Name and index are separate literals on
    // purpose: joined, a zero escape followed by the digit 3 would be read as one octal character.
    const char names[] =
        "SP_PERCENT_MARKET_HARD\0"
        "3\0"
        "SP_PERCENT_MARKET_MAX\0"
        "2\0"
        "SP_PRICE_DEVIATION_HARD\0"
        "1\0"
        "SP_PRICE_DEVIATION_MAX\0"
        "0";
    const uint32_t namesSize = sizeof names;  // with the final zero
    // One byte is enough because the table has 100 bytes. A table of 256 or more would need the
    // higher bytes of the size as well.
    b[8] = static_cast<uint8_t>(namesSize);
    b.insert(b.end(), names, names + namesSize);
    b.push_back(11);  // double 3.5
    // 3.5 is 0x400C000000000000, lowest byte first.
    const uint8_t d[8] = {0, 0, 0, 0, 0, 0, 0x0C, 0x40};
    b.insert(b.end(), d, d + 8);
    b.push_back(1);  // flag
    b.push_back(1);
    b.push_back(4);  // two-byte value 250
    b.push_back(0xFA);
    b.push_back(0x00);
    b.push_back(1);
    b.push_back(0);
    // The end marker that follows the last field.
    b.push_back(0xFF);
    return b;
}();

TEST(XMessage, ReadsSystemParametersByName) {
    auto m = CreateXMessage(32);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->Unpack(kSysParams.data(), static_cast<int32_t>(kSysParams.size()), 0));
    double dev = 0;
    // The starting values differ from the expected 1 and 0, so a getter that succeeds without
    // writing is noticed.
    uint8_t hard = 9, pmHard = 9;
    int16_t pm = 0;
    EXPECT_TRUE(m->GetDouble("SP_PRICE_DEVIATION_MAX", dev));
    EXPECT_TRUE(m->GetByte("SP_PRICE_DEVIATION_HARD", hard));
    EXPECT_TRUE(m->GetShort("SP_PERCENT_MARKET_MAX", pm));
    EXPECT_TRUE(m->GetByte("SP_PERCENT_MARKET_HARD", pmHard));
    EXPECT_EQ(dev, 3.5);
    EXPECT_EQ(hard, 1);
    EXPECT_EQ(pm, 250);
    EXPECT_EQ(pmHard, 0);
    // A getter accepts only its own kind; unknown names and elements fail.
    uint16_t u = 7;
    // The field holds a signed short, so the unsigned getter refuses it and leaves u at 7.
    EXPECT_FALSE(m->GetUShort("SP_PERCENT_MARKET_MAX", u));
    EXPECT_FALSE(m->GetShort("SP_PERCENT_MARKET_MAX", pm, 1));
    EXPECT_FALSE(m->GetDouble("NO_SUCH", dev));
    EXPECT_EQ(u, 7);
    const char* name = nullptr;
    // Field 2 gets its name through the index text in the table, not through the position of the
    // name there.
    ASSERT_TRUE(m->GetFieldName(2, name));
    EXPECT_STREQ(name, "SP_PERCENT_MARKET_MAX");
    // Packing gives back the same bytes.
    EXPECT_EQ(Packed(*m), kSysParams);
}

TEST(XMessage, PacksTheFormAsWrittenByHand) {
    // The 1 given here does not limit the container: four fields are added below.
    auto m = CreateXMessage(1);
    ASSERT_EQ(m->AddField("A"), 0);
    ASSERT_TRUE(m->SetByte(0, 7));
    // Index -1 appends a new field without a name, so only field 0 counts as named in the header.
    ASSERT_TRUE(m->SetText(-1, "hi"));
    ASSERT_TRUE(m->SetWText(-1, u"w"));
    const int32_t longs[] = {1, -2};
    ASSERT_TRUE(m->BorrowLongArray(-1, longs, 2));
    Bytes expected = Header(1, 4, 4);
    // Padding is counted from the start of the container. The names take offsets 16 to 19, the
    // flag 20 and 21, and the text 22 to 29. The wide text has its type at 30 and its length at
    // 31, so one zero at 35 brings its characters to 36. The array has its type at 40 and its
    // count at 41, so three zeros bring its values to 48. Text lengths are in bytes and include
    // the terminator: 3 for "hi", 4 for the wide "w". The bit 0x80 in a type marks an array.
    const uint8_t rest[] = {'A',  0,    '0', 0,                       // names
                            0x01, 0x07,                               // flag 7
                            0x0C, 3,    0,   0, 0,    'h',  'i',  0,  // text
                            0x0D, 4,    0,   0, 0,    0,              // wide text: length, padding to 2
                            'w',  0,    0,   0, 0x86, 2,    0,    0,    0,
                            0,    0,    0,  // array of two 4-byte values, padded to 4
                            1,    0,    0,   0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), rest, rest + sizeof rest);
    EXPECT_EQ(Packed(*m), expected);

    auto back = CreateXMessage(1);
    ASSERT_TRUE(back->Unpack(expected.data(), static_cast<int32_t>(expected.size()), 0));
    std::string text;
    std::u16string wide;
    int32_t second = 0;
    uint8_t kind = 0;
    uint32_t count = 0;
    EXPECT_TRUE(back->GetText(1, text));
    EXPECT_TRUE(back->GetWText(2, wide));
    EXPECT_TRUE(back->GetLong(3, second, 1));
    EXPECT_TRUE(back->GetFieldInfo(3, kind, count));
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(wide, u"w");
    EXPECT_EQ(second, -2);
    // An array reports the kind of its elements, and its size shows in the count.
    EXPECT_EQ(kind, xkLong);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(back->FindField("A"), 0);
}

TEST(XMessage, HeaderChecks) {
    auto m = CreateXMessage(4);
    Bytes sixteen = Header(0, 0, 0);
    // A header alone is too short even with no fields, as the end marker is required. The smallest
    // valid form has 17 bytes.
    EXPECT_FALSE(m->Unpack(sixteen.data(), 16, 0));
    Bytes empty = Header(0, 0, 0);
    empty.push_back(0xFF);
    EXPECT_TRUE(m->Unpack(empty.data(), 17, 0));
    EXPECT_EQ(m->FieldCount(), 0);
    Bytes wrong = empty;
    wrong[0] = 0x18;
    EXPECT_FALSE(m->Unpack(wrong.data(), 17, 0));
    EXPECT_FALSE(m->Unpack(nullptr, 17, 0));
    EXPECT_FALSE(m->Unpack(empty.data(), -1, 0));
    EXPECT_FALSE(m->Unpack(empty.data(), 17, 5));  // ownership below the size
}

TEST(XMessage, MalformedInputIsRefused) {
    // One malformed form, and the text printed when it is accepted.
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b = Header(0, 0, 1);
        b.insert(b.end(), {0x0C, 3, 0, 0, 0, 'a', 'b', 'c', 0xFF});
        cases.push_back({"text without its terminator inside its length", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        // The length says 64, but only three bytes follow it.
        b.insert(b.end(), {0x0C, 0x40, 0, 0, 0, 'a', 0, 0xFF});
        cases.push_back({"text length past the end", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        // The zero after the length is the padding that brings the characters to offset 22. The
        // length of 3 bytes then can't hold whole two-byte characters.
        b.insert(b.end(), {0x0D, 3, 0, 0, 0, 0, 'a', 0, 0, 0xFF});
        cases.push_back({"wide text of an odd length", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        // The count is 0x0FFFFFFF with five bytes left.
        b.insert(b.end(), {0x87, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 0xFF});
        cases.push_back({"array count past the end", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        b.insert(b.end(), {0x8C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        cases.push_back({"text array count past the end", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        b.insert(b.end(), {0x01, 5, 0x01, 6, 0xFF});
        cases.push_back({"more fields than counted", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        b.insert(b.end(), {0x10, 0xFF});
        cases.push_back({"kind 16", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        // The low bits name a known kind and 0x80 would mark an array, but 0x20 has no meaning in
        // a type byte.
        b.insert(b.end(), {0x21, 5, 0xFF});
        cases.push_back({"flag bits not of the form", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        b.insert(b.end(), {0x06, 1, 0, 0, 0});
        cases.push_back({"no end marker", b});
    }
    {
        Bytes b = Header(1, 4, 1);
        // The name points to field 5 while the container has one field.
        b.insert(b.end(), {'A', 0, '5', 0, 0x01, 0, 0xFF});
        cases.push_back({"name of a field that does not exist", b});
    }
    {
        Bytes b = Header(2, 8, 2);
        b.insert(b.end(), {'A', 0, '0', 0, 'A', 0, '1', 0, 0x01, 0, 0x01, 0, 0xFF});
        cases.push_back({"the same name twice", b});
    }
    {
        Bytes b = Header(1, 3, 1);
        // The names size of 3 ends right after the digit 0, so the next byte is already the type
        // of the first field and can't serve as the terminator.
        b.insert(b.end(), {'A', 0, '0', 0x01, 0, 0xFF});
        cases.push_back({"index text without its terminator", b});
    }
    {
        // The count is huge and only the end marker follows, so a count can't be believed before
        // it is compared with the data.
        Bytes b = Header(0, 0, 0x7FFFFFFF);
        b.push_back(0xFF);
        cases.push_back({"field count beyond the data", b});
    }
    {
        Bytes b = Header(0, 0, 1);
        // The first element claims 64 bytes where one is left. Unlike damage inside a nested
        // container, this refuses the whole message, since a wrong length gives no place to go on
        // reading.
        b.insert(b.end(), {0x8F, 2, 0, 0, 0, 0x40, 0, 0, 0, 0xFF});
        cases.push_back({"nested length past the end", b});
    }
    for (const auto& c : cases) {
        auto m = CreateXMessage(4);
        EXPECT_FALSE(m->Unpack(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 0)) << c.what;
        // A refused form must leave no fields behind, not even those read before the error.
        EXPECT_EQ(m->FieldCount(), 0) << c.what;
    }
}

// A container holding one nested container, nested `depth` times.
Bytes Nested(int depth) {
    // The innermost container is an empty one of 17 bytes.
    Bytes inner = Header(0, 0, 0);
    inner.push_back(0xFF);
    for (int i = 0; i < depth; ++i) {
        // Each level adds the header, a type byte and a four-byte length, 21 bytes in all, padded
        // to 24 so that the inner form starts at a multiple of 8, and one end marker after it. The
        // 17-byte core becomes 42 bytes at depth 1.
        Bytes outer = Header(0, 0, 1);
        outer.push_back(0x0F);
        U32(outer, static_cast<uint32_t>(inner.size()));
        while (outer.size() % 8) outer.push_back(0);
        outer.insert(outer.end(), inner.begin(), inner.end());
        outer.push_back(0xFF);
        inner = outer;
    }
    return inner;
}

// The container `levels` nested containers below the top one.
xMessage* Descend(xMessage& top, int levels) {
    // Follows field 0 at each level. With levels 0 it returns top itself, and it gives null as
    // soon as a level has no container in field 0.
    xMessage* m = &top;
    for (int i = 0; i < levels; ++i)
        if (!m->GetMessage(0, m)) return nullptr;
    return m;
}

TEST(XMessage, NestingIsBounded) {
    auto m = CreateXMessage(4);
    const Bytes ok = Nested(kXMessageMaxDepth);
    ASSERT_TRUE(m->Unpack(ok.data(), static_cast<int32_t>(ok.size()), 0));
    ASSERT_NE(Descend(*m, kXMessageMaxDepth), nullptr);
    // Below the deepest level followed the containers are left empty, the
    // rest unpacks.
    const Bytes deep = Nested(kXMessageMaxDepth + 2);
    // Unpacking into the same container replaces what it held. In the first form the container at
    // the limit was empty, and now it has a field.
    ASSERT_TRUE(m->Unpack(deep.data(), static_cast<int32_t>(deep.size()), 0));
    xMessage* last = Descend(*m, kXMessageMaxDepth);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->FieldCount(), 1);
    xMessage* beyond = Descend(*m, kXMessageMaxDepth + 1);
    ASSERT_NE(beyond, nullptr);
    // The packed form does have a field at this level, so the 0 comes from the depth limit and not
    // from the data.
    EXPECT_EQ(beyond->FieldCount(), 0);
}

TEST(XMessage, DamagedNestedContainerStaysEmptyAndTheRestIsRead) {
    Bytes inner = Header(0, 0, 1);
    inner.insert(inner.end(), {0x0C, 3, 0, 0, 0, 'a', 'b', 'c', 0xFF});  // text without its terminator
    Bytes b = Header(1, 4, 2);
    // The name belongs to field 1, the value behind the damaged container, so finding it proves
    // that reading went on.
    b.insert(b.end(), {'x', 0, '1', 0});
    b.push_back(0x0F);
    U32(b, static_cast<uint32_t>(inner.size()));
    while (b.size() % 8) b.push_back(0);
    b.insert(b.end(), inner.begin(), inner.end());
    // The outer length tells where the nested form ends, so the two-byte 250 can follow directly,
    // without padding.
    b.insert(b.end(), {0x04, 0xFA, 0x00, 0xFF});
    auto m = CreateXMessage(32);
    ASSERT_TRUE(m->Unpack(b.data(), static_cast<int32_t>(b.size()), 0));
    xMessage* nested = nullptr;
    // The field still exists as a container. Callers get an empty one, not a failure.
    ASSERT_TRUE(m->GetMessage(0, nested));
    EXPECT_EQ(nested->FieldCount(), 0);
    int16_t x = 0;
    EXPECT_TRUE(m->GetShort("x", x));
    EXPECT_EQ(x, 250);
}

TEST(XMessage, NestedArrayRoundTripIsAlignedTo8) {
    auto a = CreateXMessage(4);
    auto b = CreateXMessage(4);
    ASSERT_TRUE(a->SetText(-1, "first nested"));
    ASSERT_TRUE(b->SetDouble(-1, 2.25));
    ASSERT_TRUE(b->SetUInt64(-1, 0x0102030405060708ull));
    auto top = CreateXMessage(4);
    ASSERT_EQ(top->AddField("n"), 0);
    ASSERT_TRUE(top->BorrowMessage(0, a.get(), 0));
    ASSERT_TRUE(top->BorrowMessage(0, b.get(), -1));  // a second value makes an array
    ASSERT_TRUE(top->SetChar(-1, -5));
    const Bytes packed = Packed(*top);
    // Field 0 starts after header and names ("n\0" "0\0"): type 0x8F, count 2,
    // then each element's length and padding to 8 before its packed form.
    ASSERT_EQ(packed[20], 0x8F);
    EXPECT_EQ(packed[21], 2);
    // The length stands at offset 25, after the type at 20 and the four-byte count at 21. Two of
    // its four bytes are enough for so small a form.
    const size_t firstLen = packed[25] | (packed[26] << 8);
    EXPECT_EQ(firstLen, a->PackedSize());
    EXPECT_EQ(packed[32], 0x17);  // 29 rounded up to 32
    EXPECT_EQ(packed[33], 0x78);

    auto back = CreateXMessage(1);
    ASSERT_TRUE(back->Unpack(packed.data(), static_cast<int32_t>(packed.size()), 0));
    xMessage* n0 = nullptr;
    xMessage* n1 = nullptr;
    ASSERT_TRUE(back->GetMessage("n", n0, 0));
    ASSERT_TRUE(back->GetMessage("n", n1, 1));
    std::string t;
    double d = 0;
    uint64_t u = 0;
    int8_t c = 0;
    EXPECT_TRUE(n0->GetText(0, t));
    EXPECT_TRUE(n1->GetDouble(0, d));
    EXPECT_TRUE(n1->GetUInt64(1, u));
    EXPECT_TRUE(back->GetChar(1, c));
    EXPECT_EQ(t, "first nested");
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(u, 0x0102030405060708ull);
    EXPECT_EQ(c, -5);
    // The second packing starts from unpacked fields instead of borrowed containers and must still
    // give the same bytes, padding included.
    EXPECT_EQ(Packed(*back), packed);
}

TEST(XMessage, UnpackedTextsPointIntoTheBufferAndAreNotReleasedAlone) {
    // The first text begins at offset 21, after the header, its type and its length. Its 19
    // characters and the zero make up the length of 20.
    Bytes b = Header(0, 0, 2);
    b.insert(b.end(), {0x0C, 20, 0, 0, 0});
    const char longText[] = "nineteen characters";
    b.insert(b.end(), longText, longText + 20);
    b.insert(b.end(), {0x0C, 2, 0, 0, 0, 'z', 0, 0xFF});
    // The alignment is required because the data is used in place. The array is larger than the
    // form, so the shifted attempt at the end stays inside it.
    alignas(8) uint8_t borrowed[128];
    std::memcpy(borrowed, b.data(), b.size());

    auto m = CreateXMessage(4);
    // With -1 the container works on the caller's bytes, as the pointer check below shows, so the
    // buffer must outlive the fields that point into it.
    ASSERT_TRUE(m->Unpack(borrowed, static_cast<int32_t>(b.size()), -1));
    const char* p = nullptr;
    ASSERT_TRUE(m->GetTextPtr(0, p));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(p), borrowed + 21);
    // Replacing it must not hand the caller's bytes to the pool.
    ASSERT_TRUE(m->SetText(0, "a different text of some length", 0));
    // The blocks have the size of the replaced text. Had that text been released to the pool, an
    // allocation of this size could return an address inside borrowed.
    for (int i = 0; i < 4; ++i) {
        auto* q = static_cast<uint8_t*>(PoolAlloc(20));
        EXPECT_TRUE(q < borrowed || q >= borrowed + sizeof borrowed);
        PoolFree(q, 20);
    }
    std::string z;
    EXPECT_TRUE(m->GetText(1, z));
    EXPECT_EQ(z, "z");
    // Neither the unpacking nor the replaced text may have written to the caller's buffer.
    EXPECT_EQ(std::memcmp(borrowed, b.data(), b.size()), 0);

    // Borrowed data must be aligned as the form assumes.
    EXPECT_FALSE(m->Unpack(borrowed + 1, static_cast<int32_t>(b.size()), -1));
}

TEST(XMessage, SetterRules) {
    auto m = CreateXMessage(2);
    EXPECT_EQ(m->AddField("x"), 0);
    // A name can be used once. The second attempt returns -1 and adds no field.
    EXPECT_EQ(m->AddField("x"), -1);
    EXPECT_EQ(m->FieldCount(), 1);
    EXPECT_FALSE(m->SetLong(0, 1, 1));  // an empty slot takes element 0 or -1 only
    ASSERT_TRUE(m->SetLong(0, 1, 0));
    EXPECT_TRUE(m->SetDouble(0, 2.5, 0));  // element 0 replaces whatever kind
    double d = 0;
    EXPECT_TRUE(m->GetDouble(0, d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(m->SetLong(0, 3, 1));     // element 1 of another kind fails
    EXPECT_FALSE(m->SetDouble(0, 3, 2));   // beyond element 1 of a single value
    // From here the field grows step by step: 2.5 and 3.5, then 4.5 through -1, then 5.5 at index
    // 3, which equals the count. Replacing element 1 leaves 2.5, 0.5, 4.5, 5.5. Index 4 is refused
    // while the count is 3 because it would leave a gap.
    ASSERT_TRUE(m->SetDouble(0, 3.5, 1));  // becomes an array of two
    ASSERT_TRUE(m->SetDouble(0, 4.5, -1));
    EXPECT_FALSE(m->SetDouble(0, 9, 4));   // beyond the count
    ASSERT_TRUE(m->SetDouble(0, 5.5, 3));  // equal to the count appends
    ASSERT_TRUE(m->SetDouble(0, 0.5, 1));  // replaces element 1
    uint8_t kind;
    uint32_t count;
    ASSERT_TRUE(m->GetFieldInfo(0, kind, count));
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(m->GetDouble(0, d, 1));
    EXPECT_EQ(d, 0.5);
    EXPECT_FALSE(m->GetDouble(0, d, 4));
    // For a setter element -1 means append, but a getter has no such meaning and refuses it.
    EXPECT_FALSE(m->GetDouble(0, d, -1));
    EXPECT_FALSE(m->SetDouble(5, 1, 0));  // an index beyond the fields
    EXPECT_FALSE(m->SetDouble(0, 1, -2));

    // Growing an array past 16 elements keeps every element.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(m->SetDouble(0, i, -1));
    // Four elements and forty more make 44, so the last index is 43 and holds 39.
    EXPECT_TRUE(m->GetDouble(0, d, 43));
    EXPECT_EQ(d, 39);

    // A borrowed array takes no copying setter.
    const uint16_t values[] = {1, 2, 3};
    ASSERT_TRUE(m->BorrowUShortArray(-1, values, 3));
    // The elements belong to the caller and are const here, so the container can neither append to
    // them nor change them.
    EXPECT_FALSE(m->SetUShort(1, 4, -1));
    uint16_t v;
    EXPECT_TRUE(m->GetUShort(1, v, 2));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(m->BorrowUShortArray(1, nullptr, 3));
    EXPECT_FALSE(m->BorrowUShortArray(1, values, -1));

    // Borrowed single values are read through the caller's variable.
    int64_t live = 10;
    // Only the address is kept, so live must exist as long as the field is read.
    ASSERT_TRUE(m->BorrowInt64(-1, &live));
    live = 11;
    int64_t got = 0;
    EXPECT_TRUE(m->GetInt64(2, got));
    EXPECT_EQ(got, 11);

    // After this the fields have no values to read. Clear then leaves neither fields nor names.
    m->ClearFields(-1);
    EXPECT_FALSE(m->GetInt64(2, got));
    m->Clear();
    EXPECT_EQ(m->FieldCount(), 0);
    EXPECT_EQ(m->FindField("x"), -1);
}

TEST(XMessage, ShortTextsInlineLongOnesInThePool) {
    auto m = CreateXMessage(2);
    PoolClassStats before{}, after{};
    // The counts are compared with a reading taken just before, as the pool is shared with
    // whatever ran earlier in the process.
    PoolGetClassStats(0, before);
    ASSERT_TRUE(m->SetText(-1, "thirteen char"));  // 14 bytes with its zero
    PoolGetClassStats(0, after);
    EXPECT_EQ(after.allocations, before.allocations);
    // One byte more than the text above needs a block, so the limit for storing a text inline is
    // 14 bytes with its zero.
    ASSERT_TRUE(m->SetText(-1, "fourteen chars"));  // 15 bytes
    PoolGetClassStats(0, after);
    EXPECT_EQ(after.allocations, before.allocations + 1);
    std::string t;
    EXPECT_TRUE(m->GetText(0, t));
    EXPECT_EQ(t, "thirteen char");
    EXPECT_TRUE(m->GetText(1, t));
    EXPECT_EQ(t, "fourteen chars");
    const uint8_t blob[20] = {1, 2, 3};
    ASSERT_TRUE(m->SetBlob(-1, blob, sizeof blob));
    const void* p;
    uint32_t n;
    // A blob has no terminator, so its size must come back together with the pointer.
    ASSERT_TRUE(m->GetBlob(2, p, n));
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(static_cast<const uint8_t*>(p)[2], 3);
}

}  // namespace
