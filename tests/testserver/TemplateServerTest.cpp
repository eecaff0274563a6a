// RQ_INQUIRE_UT through a raw client: a template goes in pieces that each
// carry the header (bytes written out by hand below), the pieces put together
// decompress to the document, a template the server lacks gets zero lengths,
// damage shows where it should, and a change is announced by a later poll
// (event 105) after which the template comes anew.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/RequestCodes.h"
#include "support/TempDir.h"
#include "testserver/MarketFile.h"
#include "testserver/RawClient.h"
#include "testserver/TestServer.h"
#include "transport/SocketStream.h"

using namespace qxa;
using namespace qxa::testserver;

namespace {

using rawclient::Bytes;
using rawclient::Client;

// A zlib stream made by hand around the 21 bytes of `<template name="T1"/>`:
// the header 78 01 (deflate, 32K window; 0x7801 is a multiple of 31), one
// stored block (01: final, stored; LEN 21 and its complement, little-endian),
// the text, then its Adler-32 0x537406CD, most significant byte first.
const Bytes kHandStream = {0x78, 0x01, 0x01, 0x15, 0x00, 0xEA, 0xFF,                           //
                           '<',  't',  'e',  'm',  'p',  'l',  'a',  't', 'e', ' ', 'n', 'a',  //
                           'm',  'e',  '=',  '"',  'T',  '1',  '"',  '/', '>',                 //
                           0x53, 0x74, 0x06, 0xCD};

// A reply to the hand-made stream: kind 03, text length 21 (p32 51 01),
// compressed length 32 (01 02), the piece length (one p32 byte), the piece.
Bytes HandReply(uint8_t pieceLength, size_t from, size_t to) {
    Bytes out = {0x03, 0x51, 0x01, 0x01, 0x02, pieceLength};
    out.insert(out.end(), kHandStream.begin() + static_cast<ptrdiff_t>(from),
               kHandStream.begin() + static_cast<ptrdiff_t>(to));
    return out;
}

TemplateDocument Doc(uint8_t id, const std::string& text, uint8_t kind = 0,
                     TemplateDamage damage = TemplateDamage::None) {
    TemplateDocument d;
    d.id = id;
    d.text = text;
    d.kind = kind;
    d.damage = damage;
    return d;
}

class TemplateServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.AddUser("alice", "secret"));
        ASSERT_TRUE(m_server.Start());
    }

    void LogIn(Client& c) { ASSERT_EQ(rawclient::LogIn(c, "alice", "secret").result, 0); }

    // One RQ_INQUIRE_UT as the client writes it: the id byte and the offset, p32.
    Bytes Ask(Client& c, uint8_t id, int32_t offset) {
        c.Stream().Reset(true);
        c.Stream().WriteByte(id);
        c.Stream().WritePacked32(offset);
        EXPECT_GE(c.Exchange(RQ_INQUIRE_UT), 0);
        EXPECT_EQ(c.Code(), RQ_INQUIRE_UT);
        return c.Body();
    }

    struct Piece {
        uint8_t kind = 0;
        int32_t textLength = 0, compressedLength = 0, length = 0;
        Bytes bytes;
    };
    // The reply's fields, read as the client reads them.
    static Piece Read(Client& c) {
        Piece p;
        CSocketStream& s = c.Stream();
        EXPECT_TRUE(s.ReadByte(p.kind) && s.ReadPacked32(p.textLength) && s.ReadPacked32(p.compressedLength) &&
                    s.ReadPacked32(p.length));
        if (p.length > 0) {
            p.bytes.resize(static_cast<size_t>(p.length));
            EXPECT_TRUE(s.ReadBytes(static_cast<uint32_t>(p.length), p.bytes.data(), false));
        }
        EXPECT_EQ(s.GetCursor(), s.GetDataEnd());
        return p;
    }

    // The template fetched as the client does: from offset 0 until the
    // compressed length is received; the pieces as they came.
    std::vector<Piece> Fetch(Client& c, uint8_t id) {
        std::vector<Piece> pieces;
        int32_t received = 0;
        do {
            Ask(c, id, received);
            pieces.push_back(Read(c));
            if (pieces.back().length <= 0) break;
            received += pieces.back().length;
        } while (received < pieces.front().compressedLength && pieces.size() < 1000);
        return pieces;
    }

    static std::string Uncompress(const std::vector<Piece>& pieces) {
        Bytes stream;
        for (const Piece& p : pieces) stream.insert(stream.end(), p.bytes.begin(), p.bytes.end());
        std::string text(static_cast<size_t>(pieces.front().textLength), '\0');
        uLongf produced = static_cast<uLongf>(text.size());
        if (uncompress(reinterpret_cast<Bytef*>(text.data()), &produced, stream.data(),
                       static_cast<uLong>(stream.size())) != Z_OK ||
            produced != text.size())
            return "<not decompressed>";
        return text;
    }

    Bytes Poll(Client& c) {
        EXPECT_GE(c.Empty(RQ_MAIN), 0);
        return c.Body();
    }

    TestServer m_server;
};

TEST_F(TemplateServer, PiecesByHand) {
    TemplateWire wire;
    wire.kind = 3;
    wire.laterKind = 3;
    wire.textLength = 21;
    wire.compressedLength = 32;
    wire.bytes = kHandStream;
    m_server.Templates().SetWire(1, wire);
    m_server.Templates().SetPieceSize(12);
    Client c(m_server.Port());
    LogIn(c);
    struct {
        Bytes request;  // id 1, then the offset as p32: 0, 12 (C0), 24 (81 01)
        Bytes reply;    // pieces of 12 (C0), 12 and 8 (80)
    } exchanges[] = {
        {{0x01, 0x00}, HandReply(0xC0, 0, 12)},
        {{0x01, 0xC0}, HandReply(0xC0, 12, 24)},
        {{0x01, 0x81, 0x01}, HandReply(0x80, 24, 32)},
    };
    for (const auto& e : exchanges) {
        ASSERT_GE(c.Raw(RQ_INQUIRE_UT, e.request), 0);
        EXPECT_EQ(c.Code(), RQ_INQUIRE_UT);
        EXPECT_EQ(c.Body(), e.reply);
    }
    EXPECT_EQ(m_server.Templates().Requests(), (std::vector<TemplateRequest>{{1, 0}, {1, 12}, {1, 24}}));
    // The hand-made stream is a sound one.
    EXPECT_EQ(Uncompress(Fetch(c, 1)), "<template name=\"T1\"/>");
}

TEST_F(TemplateServer, ThreePiecesOf400400And200) {
    // A stream of exactly 1000 bytes: stored, so its length is known.
    const std::string text(989, 'x');
    TemplateWire wire;
    wire.textLength = static_cast<int32_t>(text.size());
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    wire.bytes.resize(size);
    ASSERT_EQ(compress2(wire.bytes.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 0), Z_OK);
    wire.bytes.resize(size);
    ASSERT_EQ(wire.bytes.size(), 1000u);
    wire.compressedLength = 1000;
    m_server.Templates().SetWire(5, wire);
    m_server.Templates().SetPieceSize(400);
    Client c(m_server.Port());
    LogIn(c);
    const auto pieces = Fetch(c, 5);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].length, 400);
    EXPECT_EQ(pieces[1].length, 400);
    EXPECT_EQ(pieces[2].length, 200);
    EXPECT_EQ(m_server.Templates().Requests(), (std::vector<TemplateRequest>{{5, 0}, {5, 400}, {5, 800}}));
    EXPECT_EQ(Uncompress(pieces), text);
}

TEST_F(TemplateServer, NothingToSendGetsZeroLengths) {
    m_server.Templates().SetTemplate(Doc(1, "<template/>", 2));
    Client c(m_server.Port());
    LogIn(c);
    // A template the server lacks: kind 0 and three zero lengths.
    EXPECT_EQ(Ask(c, 9, 0), (Bytes{0x00, 0x00, 0x00, 0x00}));
    const TemplateWire wire = m_server.Templates().Wire(1);
    ASSERT_FALSE(wire.bytes.empty());
    // Offsets outside the stream: the header and an empty piece.
    for (const int32_t offset : {static_cast<int32_t>(wire.bytes.size()), -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(offset);
        Ask(c, 1, offset);
        const Piece p = Read(c);
        EXPECT_EQ(p.kind, 2);
        EXPECT_EQ(p.textLength, 11);
        EXPECT_EQ(p.compressedLength, static_cast<int32_t>(wire.bytes.size()));
        EXPECT_EQ(p.length, 0);
    }
    // A body cut before its offset: an empty reply.
    ASSERT_GE(c.Raw(RQ_INQUIRE_UT, {0x01}), 0);
    EXPECT_TRUE(c.Body().empty());
    EXPECT_EQ(m_server.Templates().Requests().size(), 4u);
}

TEST_F(TemplateServer, DamageShowsInThePieces) {
    const std::string text = "<template name=\"D\">" + std::string(300, ' ') + "</template>";
    m_server.Templates().SetPieceSize(4);
    m_server.Templates().SetTemplate(Doc(1, text, 6, TemplateDamage::Kind));
    m_server.Templates().SetTemplate(Doc(2, text, 6, TemplateDamage::Overrun));
    m_server.Templates().SetTemplate(Doc(3, text, 6, TemplateDamage::Data));
    Client c(m_server.Port());
    LogIn(c);

    const auto kind = Fetch(c, 1);
    ASSERT_GE(kind.size(), 2u);
    EXPECT_EQ(kind[0].kind, 6);
    for (size_t i = 1; i < kind.size(); ++i) EXPECT_EQ(kind[i].kind, 7);

    // The pieces carry one byte more than announced: the last passes the
    // compressed length, also where the announced length ends a piece.
    const int32_t announced = m_server.Templates().Wire(2).compressedLength;
    for (const uint32_t size : {1u, 4u, 7u, static_cast<uint32_t>(announced)}) {
        SCOPED_TRACE(size);
        m_server.Templates().SetPieceSize(size);
        const auto overrun = Fetch(c, 2);
        int32_t carried = 0;
        for (const Piece& p : overrun) carried += p.length;
        EXPECT_EQ(overrun.front().compressedLength, announced);
        EXPECT_EQ(carried, announced + 1);
        EXPECT_EQ(overrun.back().length, std::min<int32_t>(announced - (carried - overrun.back().length), size) + 1);
        EXPECT_EQ(Uncompress(overrun), text);
    }
    m_server.Templates().SetPieceSize(4);

    EXPECT_EQ(Uncompress(Fetch(c, 3)), "<not decompressed>");
}

TEST_F(TemplateServer, AChangeIsAnnouncedByALaterPollAndThenServed) {
    testsupport::TempDir dir;
    std::ofstream(dir.str() + "/old.xml") << "<template name=\"Old\"/>";
    std::ofstream(dir.str() + "/new.xml") << "<template name=\"New\"/>";
    MarketModel model;
    std::string error;
    ASSERT_TRUE(ParseMarket(R"(<test-market><risk-templates piece-size="8">
  <template id="4" file="old.xml"/>
  <change template="4" file="new.xml" after-polls="2"/>
</risk-templates></test-market>)",
                            model, error, dir.str()))
        << error;
    m_server.SetMarket(model);
    Client c(m_server.Port());
    LogIn(c);
    EXPECT_EQ(Poll(c), (Bytes{5}));  // the snapshot: not counted
    EXPECT_EQ(Uncompress(Fetch(c, 4)), "<template name=\"Old\"/>");
    EXPECT_TRUE(Poll(c).empty());
    EXPECT_EQ(Uncompress(Fetch(c, 4)), "<template name=\"Old\"/>");
    // The second poll after the snapshot: event 105, template 4, the end 255.
    EXPECT_EQ(Poll(c), (Bytes{105, 4, 255}));
    EXPECT_EQ(Uncompress(Fetch(c, 4)), "<template name=\"New\"/>");
    EXPECT_TRUE(Poll(c).empty());

    // A test's change: replaced and announced at the next poll, after the queued reply.
    m_server.Templates().Change(Doc(4, "<template name=\"Third\"/>"));
    m_server.Templates().Change(Doc(2, "<template name=\"Two\"/>"));
    EXPECT_EQ(Uncompress(Fetch(c, 4)), "<template name=\"New\"/>");
    m_server.QueueMainReply({62});
    EXPECT_EQ(Poll(c), (Bytes{62, 105, 4, 2, 255}));
    EXPECT_EQ(Uncompress(Fetch(c, 4)), "<template name=\"Third\"/>");
    EXPECT_EQ(Uncompress(Fetch(c, 2)), "<template name=\"Two\"/>");
    EXPECT_TRUE(Poll(c).empty());
    EXPECT_THROW(m_server.Templates().Change(Doc(255, "<template/>")), std::invalid_argument);
}

TEST_F(TemplateServer, TheSampleServesItsTemplatesAndAnnouncesNothing) {
    MarketModel model;
    std::string error;
    ASSERT_TRUE(LoadMarketFile(QXA_SOURCE_DIR "/testserver/market.xml", model, error)) << error;
    m_server.SetMarket(model);
    Client c(m_server.Port());
    LogIn(c);
    for (const TemplateDocument& d : model.riskTemplates.templates) {
        SCOPED_TRACE(d.file);
        const auto pieces = Fetch(c, d.id);
        EXPECT_EQ(pieces.size(), 1u);
        EXPECT_EQ(Uncompress(pieces), d.text);
    }
    // The snapshot may take several replies; the last ends with event 5.
    Bytes snapshot;
    for (int i = 0; i < 100 && (snapshot.empty() || snapshot.back() != 5); ++i) snapshot = Poll(c);
    ASSERT_FALSE(snapshot.empty());
    ASSERT_EQ(snapshot.back(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Poll(c), Bytes{});
}

}  // namespace
