/*
 * Decodes the category, union, changed-template and double-leg events from the reply stream into
 * the cache. Each reader takes its fields into locals first and opens a cache write only when they
 * were all read, so a short event leaves the stores as they were. The poll's flags and the batch
 * mark are set after that write, outside the guarded body. ReadURTUpdate differs in that it
 * gathers ids in the poll's flags, so its effect depends on the updates before it.
 */
#include "tradeclient/events/CategoryEvents.h"

#include <array>
#include <vector>

#include "cache/events/MainData.h"
#include "cache/ops/ClientOps.h"
#include "cache/stores/TSCache.h"
#include "model/ClientRecord.h"
#include "tradeclient/events/EventReader.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

constexpr uint8_t kTemplateListEnd = 255;
constexpr uint32_t kUnionNameMax = 32;

// Runs the reader's body; any failure in it (its own read failure, already
// logged, or one of the cache) is logged and thrown again as `failed`.
template <typename Body>
void Reported(CEventContext& c, const char* failed, Body body) {
    try {
        body();
    } catch (...) {
        // A short read thus reaches the log twice, first with the inner text and then with this
        // one, and only this one leaves the reader.
        c.Fail(failed);
    }
}

}  // namespace

void ReadMarCat(CEventContext& c) {
    Reported(c, "ReadMarCat failed", [&] {
        uint8_t category = 0;
        uint8_t templateId = 0;
        if (!c.stream.ReadByte(category) || !c.stream.ReadByte(templateId)) c.Fail("ReadMarCat: incorrect buffer");
        c.host.Cache().Write([&](CacheStores& s) { PutClientCategory(s, category, templateId); });
    });
    // Reached only when the store succeeded, as Reported throws otherwise.
    c.flags.templateA = true;
    c.flags.categoryRefresh = true;
}

bool OnMarCatUpdate(CTSClient&, const std::vector<uint8_t>*) { return false; }

void ReadUnicat(CEventContext& c) {
    Reported(c, "ReadUnicat failed", [&] {
        uint8_t category = 0;
        uint8_t templateId = 0;
        if (!c.stream.ReadByte(category) || !c.stream.ReadByte(templateId)) c.Fail("ReadUnicat: incorrect buffer");
        c.host.Cache().Write([&](CacheStores& s) {
            PutUnionCategory(s, category, templateId);
            PutUnionCategoryEvent(s, category, templateId);
        });
    });
    c.flags.templateB = true;
    c.flags.categoryRefresh = true;
}

void ReadUnion(CEventContext& c) {
    Reported(c, "ReadUnion failed", [&] {
        int32_t id = 0;
        CUnionRecord record;
        if (!c.stream.ReadPacked32(id) || !c.stream.ReadString(kUnionCodeMax, record.code.data()) ||
            !c.stream.ReadString(kUnionNameMax, record.name.data()) || !c.stream.ReadByte(record.category))
            c.Fail("ReadUnion: incorrect buffer");
        c.host.Cache().Write([&](CacheStores& s) { PutUnion(s, static_cast<uint32_t>(id), record); });
    });
    // The union goes to the batch as changed and asks for flag B's templates, but categoryRefresh
    // stays as it was.
    c.batch.m_bUnionChanged = 1;
    c.flags.templateB = true;
}

void ReadURTUpdate(CEventContext& c) {
    // A reference into the poll's flags, so the list grows from event to event. Bytes 3, 7, 255
    // mark templates 3 and 7; a later lone 255 finds the list filled and marks 3 and 7 again, not
    // all.
    std::vector<uint8_t>& ids = c.flags.templateIds;
    Reported(c, "ReadURTUpdate failed", [&] {
        for (;;) {
            uint8_t id = 0;
            if (!c.stream.ReadByte(id)) c.Fail("ReadURTUpdate: incorrect buffer");
            // Widened to unsigned because a stream would print a uint8_t as a character.
            c.host.LogLine() << "URTUpdate:" << unsigned{id};
            if (id == kTemplateListEnd) break;
            ids.push_back(id);
        }
        // The ids of the poll's earlier updates are marked again; an update
        // without ids marks all only while none of the poll named one.
        c.host.Cache().Write([&](CacheStores& s) {
            if (ids.empty()) s.templateMarks.RemoveAllTemplates();
            for (const uint8_t id : ids) s.templateMarks.RemoveTemplate(id);
        });
    });
    c.flags.templateB = true;
    c.flags.categoryRefresh = true;
}

void ReadDoubleleg(CEventContext& c) {
    Reported(c, "ReadDoubleleg failed", [&] {
        uint8_t spare = 0;
        std::array<uint16_t, 6> w{};
        bool read = c.stream.ReadByte(spare);
        // After a failed read the && skips the remaining reads, and one test below covers all
        // seven.
        for (uint16_t& v : w) read = read && c.stream.ReadWord(v);
        if (!read) c.Fail("ReadDoubleleg: incorrect buffer");
        c.host.Cache().Write([&](CacheStores& s) { s.doubleLegs.PutDoubleleg(w[0], w[1], w[2], w[3], w[4], w[5]); });
    });
}

}  // namespace qxa
