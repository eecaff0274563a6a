/*
 * Reads the risk template section of the market file into the model in two passes. The first takes
 * the templates and registers their ids, the second takes the changes and requires each to name a
 * registered id. Both use ReadDocument for the file and the way it goes out, while the id is set
 * by the caller. Problems found here are reported through the Reader's Fail with the element
 * concerned.
 */
#include "testserver/RiskTemplatesFile.h"

#include <filesystem>
#include <limits>

#include "testserver/RiskTemplates.h"

namespace qxa {

namespace testserver {

namespace marketfile {

namespace {

constexpr int64_t kMaxAfterPolls = 1000000;

// The attributes `<template>` and `<change>` share: the file and how it goes out.
void ReadDocument(const Reader& r, const pugi::xml_node& e, const std::string& baseDir, TemplateDocument& d) {
    const pugi::xml_attribute file = e.attribute("file");
    if (!file) r.Fail(e, "attribute 'file' is required");
    d.file = file.value();
    if (d.file.empty()) r.Fail(e, "attribute 'file' is empty");
    // d.file keeps the name as written; only this local path is resolved. With base directory
    // /srv/market, a.xml is loaded from /srv/market/a.xml. An absolute path, or an empty base
    // directory, leaves it unchanged.
    std::filesystem::path path(d.file);
    if (path.is_relative() && !baseDir.empty()) path = std::filesystem::path(baseDir) / path;
    std::string error;
    if (!LoadTemplateText(path.string(), d.text, error)) r.Fail(e, "attribute 'file': " + error);
    d.kind = As<uint8_t>(r.Number(e, "kind", 0, 255, false));
    if (const pugi::xml_attribute damage = e.attribute("damage")) {
        const std::string_view v = damage.value();
        if (v == "data") {
            d.damage = TemplateDamage::Data;
        } else if (v == "kind") {
            d.damage = TemplateDamage::Kind;
        } else if (v == "overrun") {
            d.damage = TemplateDamage::Overrun;
        } else {
            r.Fail(e, "attribute 'damage': '" + std::string(v) + "' is not data, kind or overrun");
        }
    }
    // The whole int32_t range is let through, negative values included, because these lengths are
    // announced as given: -1 would replace the real length in CompressTemplate. Without the
    // attribute the optional stays empty and the real length is announced.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (e.attribute("text-length")) d.textLength = As<int32_t>(r.Number(e, "text-length", lo, hi, true));
    if (e.attribute("compressed-length")) {
        // CompressTemplate applies an explicit length after the overrun, so the given value would
        // silently undo that damage. An explicit text length has no such conflict.
        if (d.damage == TemplateDamage::Overrun)
            r.Fail(e, "attribute 'compressed-length' and damage 'overrun' both set the compressed length");
        d.compressedLength = As<int32_t>(r.Number(e, "compressed-length", lo, hi, true));
    }
}

}  // namespace

void ReadRiskTemplates(const Reader& r, const pugi::xml_node& section, MarketModel& m, const std::string& baseDir) {
    for (const auto& a : section.attributes()) {
        if (std::string_view(a.name()) != "piece-size")
            r.Fail(section, "unknown attribute '" + std::string(a.name()) + "'");
    }
    RiskTemplatesModel& model = m.riskTemplates;
    // The lower bound of 1 matters because a piece of 0 bytes would never get through the stream.
    model.pieceSize = As<uint32_t>(r.Number(section, "piece-size", 1, kMaxTemplatePiece, false, kDefaultTemplatePiece));
    Ids<int> ids(r, "template");
    // The templates first: a change names one of them wherever it stands.
    for (const auto& e : section.children()) {
        // Comments and other nodes that are not elements are passed over.
        if (e.type() != pugi::node_element) continue;
        const std::string_view name = e.name();
        // Skipped here and read in the second loop. Other unknown elements are reported in this
        // pass, so the second need not look for them.
        if (name == "change") continue;
        if (name != "template") r.Fail(e, "unexpected element (<template> or <change> expected)");
        r.Only(e, {"id", "file", "kind", "damage", "text-length", "compressed-length"});
        TemplateDocument d;
        // 0 names no template, 255 ends the list of a change's announcement.
        d.id = As<uint8_t>(r.Number(e, "id", 1, 254, true));
        ids.Add(e, d.id);
        ReadDocument(r, e, baseDir, d);
        model.templates.push_back(std::move(d));
    }
    for (const auto& e : section.children("change")) {
        r.Only(e, {"template", "file", "after-polls", "kind", "damage", "text-length", "compressed-length"});
        TemplateChange change;
        change.document.id = As<uint8_t>(r.Number(e, "template", 1, 254, true));
        ids.Require(e, "template", change.document.id);
        // A change brings a complete document and inherits nothing from the template it names:
        // without its own damage attribute it goes out undamaged, even if that template was
        // damaged.
        ReadDocument(r, e, baseDir, change.document);
        change.afterPolls = As<uint32_t>(r.Number(e, "after-polls", 1, kMaxAfterPolls, true));
        model.changes.push_back(std::move(change));
    }
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
