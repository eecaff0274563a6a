// The masking checked against the parser: text is built from markup pieces and unique
// marker words; whatever secret the parser's tree holds, no marker of it may be left in
// the masked text. A marker occurs once in the text, so one left after masking is the
// secret itself, never a copy of it in a place that is no secret.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "common/PasswordMask.h"
#include "common/XmlText.h"

using namespace qxa;

namespace {

const char* const kPieces[] = {
    "<command id=\"connect\"",
    "<password>",
    "</password>",
    "<password/>",
    " password=",
    " pin=",
    " oldpass=",
    " newpass=",
    " x=",
    " id=",
    "<a",
    "</a>",
    "<b",
    "</b>",
    ">",
    "/>",
    "\"",
    "'",
    " ",
    "\n",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "<?xml version=",
    "?>",
    "<!DOCTYPE ",
    "<",
    "&#x",
    "x41;",
    "&#",
    "65;",
    "&amp;",
    "&lt;",
    "&quot;",
    "&",
    ";",
    "=",
    "/",
    "</command>",
    "PASSWORD",
    "<proxy",
    "\t",
    "x",
    "\"\"",
    "''",
};

std::vector<std::string> SecretsOf(const TiXmlNode& doc) {
    std::vector<std::string> out;
    std::vector<const TiXmlNode*> todo{&doc};
    while (!todo.empty()) {
        const TiXmlNode* n = todo.back();
        todo.pop_back();
        if (const TiXmlElement* e = n->ToElement()) {
            if (e->ValueStr() == "password") {
                // Any text below it, however deep.
                std::vector<const TiXmlNode*> below{e};
                while (!below.empty()) {
                    const TiXmlNode* b = below.back();
                    below.pop_back();
                    if (b->ToText()) out.push_back(b->ValueStr());
                    for (const TiXmlNode* c = b->FirstChild(); c; c = c->NextSibling()) below.push_back(c);
                }
            }
            for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
                const std::string& name = a->NameTStr();
                if (name == "password" || name == "pin" || name == "oldpass" || name == "newpass")
                    out.push_back(a->ValueStr());
            }
        }
        for (const TiXmlNode* c = n->FirstChild(); c; c = c->NextSibling()) todo.push_back(c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    int markers = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] >= 224) {
            char marker[16];
            std::snprintf(marker, sizeof marker, "ZQ%04dQZ", markers++);
            text += marker;
        } else {
            text += kPieces[data[i] % std::size(kPieces)];
        }
    }
    std::string masked = text;
    MaskPasswords(masked);
    if (XmlBoundsRefusal(text)) return 0;
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (doc.Error()) return 0;
    for (const std::string& secret : SecretsOf(doc)) {
        for (size_t at = secret.find("ZQ"); at != std::string::npos; at = secret.find("ZQ", at + 1)) {
            if (secret.size() - at < 8) break;
            const std::string marker = secret.substr(at, 8);
            if (marker.substr(6) != "QZ") continue;
            if (masked.find(marker) != std::string::npos) {
                std::fprintf(stderr, "leak of %s\ntext:   %s\nmasked: %s\n", marker.c_str(), text.c_str(),
                             masked.c_str());
                std::abort();
            }
        }
    }
    // Where the reading of the text agreed with the tree, the masked text reads as the
    // same document with every secret a "*".
    TiXmlDocument again;
    again.Parse(masked.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (again.Error()) {
        std::fprintf(stderr, "masked text does not parse\ntext:   %s\nmasked: %s\n", text.c_str(), masked.c_str());
        std::abort();
    }
    for (const std::string& secret : SecretsOf(again)) {
        if (secret != "*" && !secret.empty()) {
            std::fprintf(stderr, "secret [%s] left\ntext:   %s\nmasked: %s\n", secret.c_str(), text.c_str(),
                         masked.c_str());
            std::abort();
        }
    }
    return 0;
}
