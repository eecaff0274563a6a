#include "output/NewsMessages.h"

#include <algorithm>
#include <exception>
#include <span>
#include <stdexcept>
#include <string_view>

#include "cache/stores/NewsStore.h"
#include "cache/stores/TSCache.h"
#include "common/Log.h"
#include "common/XmlEscape.h"
#include "output/CDataText.h"
#include "output/GuardedRun.h"
#include "output/MomentDigits.h"
#include "output/OutputHost.h"
#include "output/OutputTime.h"

namespace qxa {

namespace {

constexpr std::string_view kNewsContext = "CallBackNews";

// A body's failure: an error line and the client's error message. A report that
// fails itself is contained, so the next body is still sent.
void ReportBodyFailure(IOutputHost& host, std::string_view what, uint32_t line) noexcept {
    RunGuarded(host, kNewsContext, line, [&] {
        host.LogException(kNewsContext, what, kOutputLogFile, line);
        host.PushCallbackMessage(
            ClientMessage("<error>" + XmlEscape(kNewsContext) + ": " + XmlEscape(what) + "</error>\n", 0));
    });
}

void SendBody(IOutputHost& host, const CTSCache& cache, CNewsBody& body) {
    const uint8_t flags = cache.Read([&](const CacheStores& s) { return s.news.HeaderFlags(body.newsId); });
    if (flags & CNewsHeader::kPackedBody) {
        if (!UnpackNewsBody(body)) {
            throw std::runtime_error(
                "Failed to unpack body! Damaged package (news_id = " + std::to_string(body.newsId) + ")");
        }
    }
    host.PushCallbackMessage(ClientMessage(WriteNewsBodyXml(body), 0));
}

}  // namespace

std::string WriteNewsHeaderXml(const CNewsHeader& header, bool utcTime, const CTSCache& cache) {
    // The server's times are 32-bit: shifted as such, then read back signed as they came.
    const int64_t shown = static_cast<int32_t>(ToUtcTime(static_cast<uint32_t>(header.time), utcTime, cache));
    std::string out;
    out.reserve(128 + header.title.size());
    out += "<news_header><id>";
    out += std::to_string(header.newsId);
    out += "</id><timestamp>";
    AppendDateTimeText(out, shown);
    out += "</timestamp><source>";
    AppendCData(out, header.Source());
    out += "</source><title>";
    AppendCData(out, header.title);
    out += "</title></news_header>";
    return out;
}

std::string WriteNewsBodyXml(const CNewsBody& body) {
    const std::size_t bytes = std::min<std::size_t>(body.length, body.data.size());
    std::string out = "<news_body><id>" + std::to_string(body.newsId) + "</id><text>";
    AppendCData(out, std::string_view(reinterpret_cast<const char*>(body.data.data()), bytes));
    out += "</text></news_body>";
    return out;
}

void SendNews(IOutputHost& host, std::vector<CNewsHeader>& headers, std::vector<CNewsBody>& bodies, bool utcTime,
              CTSCache& cache) {
    // Each header is in the cache before its message goes out. They go in a few at a
    // time: one hold per header would cost more than the insertion, one for the
    // whole batch could keep the lock's other users waiting long.
    constexpr size_t kHeadersPerHold = 64;
    for (size_t from = 0; from < headers.size(); from += kHeadersPerHold) {
        const std::span<const CNewsHeader> part(headers.data() + from,
                                                std::min(kHeadersPerHold, headers.size() - from));
        RunGuarded(host, kNewsContext, __LINE__, [&] {
            cache.Write([&](CacheStores& s) {
                for (const CNewsHeader& header : part) s.news.AddHeader(header.newsId, header.flags);
            });
        });
        ForEachGuarded(host, kNewsContext, __LINE__, part, [&](const CNewsHeader& header) {
            host.PushCallbackMessage(ClientMessage(WriteNewsHeaderXml(header, utcTime, cache), 0));
        });
    }
    headers.clear();
    if (bodies.empty()) return;

    // Every part is checked, none is left out: a part of an unknown item goes no further.
    std::vector<CNewsBody> known;
    for (CNewsBody& body : bodies) {
        if (cache.Read([&](const CacheStores& s) { return s.news.HasHeader(body.newsId); })) {
            known.push_back(std::move(body));
        } else {
            ReportBodyFailure(host, "Header with id = " + std::to_string(body.newsId) + " not found", __LINE__);
        }
    }
    bodies.clear();
    std::vector<std::string> drops;  // logged once the cache's lock is released
    const bool joined = cache.Write([&](CacheStores& s) { return s.news.MergeBodies(known, drops); });
    for (const std::string& line : drops) XCLOG(xclog::error) << line;
    if (!joined) {
        host.LogException(kNewsContext, "Errors in processing truncated bodies", kOutputLogFile, __LINE__);
    }
    for (CNewsBody& body : known) {
        try {
            SendBody(host, cache, body);
        } catch (const std::exception& e) {
            ReportBodyFailure(host, e.what(), __LINE__);
        } catch (...) {
            RunGuarded(host, kNewsContext, __LINE__,
                       [&] { host.LogException(kNewsContext, "Unknown error", kOutputLogFile, __LINE__); });
        }
    }
}

}  // namespace qxa
