// The risk templates the test server holds: each document goes out as a zlib
// stream that zlib's own one-shot decompression turns back into the document
// with exactly the announced length, and each damage breaks exactly the thing
// the client must notice. Template files are read into Windows-1251.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "testserver/RiskTemplates.h"

using namespace qxa::testserver;

namespace {

const std::string kDocument =
    R"(<template name="T" long="25"><market-defaults><market id="1" long="20"/></market-defaults></template>)";

TemplateDocument Document(TemplateDamage damage = TemplateDamage::None) {
    TemplateDocument d;
    d.id = 1;
    d.text = kDocument;
    d.kind = 7;
    d.damage = damage;
    return d;
}

// zlib's uncompress into a buffer of `length` bytes: the produced text, or
// nothing when zlib refuses or produces another length.
bool UncompressExact(const std::vector<uint8_t>& bytes, int32_t length, std::string& text) {
    if (length < 0) return false;
    std::string out(static_cast<size_t>(length), '\0');
    uLongf produced = static_cast<uLongf>(length);
    const int r =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &produced, bytes.data(), static_cast<uLong>(bytes.size()));
    if (r != Z_OK || produced != static_cast<uLongf>(length)) return false;
    text = out;
    return true;
}

TEST(RiskTemplates, TheStreamIsZlibAndComesBackWhole) {
    const TemplateWire wire = CompressTemplate(Document());
    ASSERT_GE(wire.bytes.size(), 6u);
    // RFC 1950: deflate with a window of at most 32K, the header a multiple of 31, no dictionary.
    EXPECT_EQ(wire.bytes[0] & 0x0F, 8);
    EXPECT_LE(wire.bytes[0] >> 4, 7);
    EXPECT_EQ((wire.bytes[0] * 256 + wire.bytes[1]) % 31, 0);
    EXPECT_EQ(wire.bytes[1] & 0x20, 0);
    EXPECT_EQ(wire.textLength, static_cast<int32_t>(kDocument.size()));
    EXPECT_EQ(wire.compressedLength, static_cast<int32_t>(wire.bytes.size()));
    EXPECT_EQ(wire.kind, 7);
    EXPECT_EQ(wire.laterKind, 7);
    std::string text;
    ASSERT_TRUE(UncompressExact(wire.bytes, wire.textLength, text));
    EXPECT_EQ(text, kDocument);
}

TEST(RiskTemplates, EachDamageBreaksWhatItNames) {
    const TemplateWire sound = CompressTemplate(Document());
    struct Case {
        const char* name;
        TemplateDocument document;
        bool decompresses;  // with the announced text length
        int32_t compressedLength;
        uint8_t laterKind;
    };
    TemplateDocument longer = Document();
    longer.textLength = static_cast<int32_t>(kDocument.size()) + 1;
    TemplateDocument huge = Document();
    huge.textLength = -1;
    huge.compressedLength = 0x7FFFFFFF;
    const Case cases[] = {
        {"data", Document(TemplateDamage::Data), false, sound.compressedLength, 7},
        {"kind", Document(TemplateDamage::Kind), true, sound.compressedLength, 8},
        {"overrun", Document(TemplateDamage::Overrun), true, sound.compressedLength - 1, 7},
        {"text length one more", longer, false, sound.compressedLength, 7},
        {"lengths out of bounds", huge, false, 0x7FFFFFFF, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemplateWire wire = CompressTemplate(c.document);
        // The pieces always carry the whole stream; only what is announced or checked changes.
        EXPECT_EQ(wire.bytes.size(), sound.bytes.size());
        EXPECT_EQ(wire.kind, 7);
        EXPECT_EQ(wire.laterKind, c.laterKind);
        EXPECT_EQ(wire.compressedLength, c.compressedLength);
        std::string text;
        EXPECT_EQ(UncompressExact(wire.bytes, wire.textLength, text), c.decompresses);
    }
}

class TemplateFile : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = m_dir.str() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    testsupport::TempDir m_dir;
};

TEST_F(TemplateFile, IsReadIntoWindows1251) {
    const std::string path = Write("t.xml", "<?xml version=\"1.0\"?>\n<template name=\"Риск\"/>");
    std::string text, error;
    ASSERT_TRUE(LoadTemplateText(path, text, error)) << error;
    EXPECT_EQ(text, "<?xml version=\"1.0\"?>\n<template name=\"\xD0\xE8\xF1\xEA\"/>");
}

TEST_F(TemplateFile, WhatCannotBeAServedTemplateIsRefused) {
    const struct {
        const char* content;
        const char* error;  // after the path in quotes
    } cases[] = {
        {"<template", "is not well-formed XML"},
        {"<risk/>", ": the root element must be <template>"},
        {"<template name=\"\xE2\x82\xAC\xE2\x84\x96\xF0\x9F\x99\x82\"/>", "is not representable in Windows-1251"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = Write("bad.xml", c.content);
        std::string text = "kept", error;
        EXPECT_FALSE(LoadTemplateText(path, text, error));
        EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(text, "kept");
    }
    std::string text, error;
    EXPECT_FALSE(LoadTemplateText(m_dir.str() + "/absent.xml", text, error));
    EXPECT_EQ(error, "'" + m_dir.str() + "/absent.xml' cannot be read");
}

}  // namespace
