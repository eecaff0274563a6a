/*
 * Turns a news command's attribute into a checked CNewsRequest and hands it to a sender.
 * GetNewsBody and GetOldNews hold the rules and know the session only through that sender, while
 * the two handlers supply one that calls GetNews. Each handler takes the trade client's write lock
 * before the cache is read and keeps it until the request has been handed over. Refusals leave
 * their text in `output`, and Guarded does the same for exceptions.
 */
#include "commands/NewsCommands.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "cache/stores/TSCache.h"
#include "common/MsvcInt.h"
#include "common/RWLock.h"
#include "dispatcher/CommandContext.h"
#include "tradeclient/requests/NewsRequests.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr int64_t kMaxNewsId = 2147483647;
constexpr int64_t kMaxOldNews = 100;

// A standard exception's text becomes the message, any other "Unknown error".
template <typename Steps>
bool Guarded(std::string& output, Steps&& steps) {
    try {
        return steps();
    } catch (const std::exception& e) {
        output = e.what();
    } catch (...) {
        output = "Unknown error";
    }
    // Reached only after an exception; a refusal without one returns from inside the try block.
    return false;
}

// After blanks, an optional sign and a digit.
bool BeginsWithInteger(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+' || *text == '-') ++text;
    return *text >= '0' && *text <= '9';
}

// The command holds the trade client's lock already; the request takes it again
// (the lock is re-entrant), so the check of the store and the sending are one unit.
NewsRequestSender SenderOf(CTSClient& client) {
    // The client is captured by reference, so the sender must not outlive the handler's call.
    return [&client](const CNewsRequest& request) { return GetNews(client, request) != 0; };
}

}  // namespace

bool GetNewsBody(const TiXmlElement& command, const CTSCache& cache, const NewsRequestSender& send,
                 std::string& output) {
    return Guarded(output, [&] {
        const char* text = command.Attribute("news_id");
        if (!text) {
            output = "\"news_id\" attribute not found";
            return false;
        }
        bool outOfRange = false;
        const int32_t id = msvc::Atoi(text, &outOfRange);
        // The flag is tested along with the value, so a number too large for 32 bits is refused
        // and not taken for some other id.
        if (outOfRange || id < 0 || id > kMaxNewsId) {
            output = "Attribute \"news_id\" must be in interval from 0 to 2147483647";
            return false;
        }
        const uint32_t newsId = static_cast<uint32_t>(id);
        if (!cache.Read([&](const CacheStores& s) { return s.news.HasHeader(newsId); })) {
            output = "Header with id = " + std::to_string(newsId) + " not found";
            return false;
        }
        // First and last id are equal and the count is 1, which narrows the range to the single
        // item.
        return send(CNewsRequest{newsId, newsId, 1, CNewsRequest::kOneBody});
    });
}

bool GetOldNews(const TiXmlElement& command, const CTSCache& cache, const NewsRequestSender& send,
                std::string& output) {
    return Guarded(output, [&] {
        const char* text = command.Attribute("count");
        if (!text) {
            output = "\"count\" attribute not found";
            return false;
        }
        // This test separates text that is no number from a number out of range: "abc" stops here,
        // while "-5" goes on to the interval check.
        if (!BeginsWithInteger(text)) {
            output = "\"count\" attribute must be an integer";
            return false;
        }
        const int64_t count = msvc::Atoi64(text);
        // The upper bound of 100 also guarantees that the cast to 8 bits below loses nothing.
        if (count < 1 || count > kMaxOldNews) {
            output = "News count must be in interval from 1 to 100. Received value is " + std::to_string(count);
            return false;
        }
        const int64_t oldest = cache.Read([](const CacheStores& s) { return s.news.OldestId(); });
        // An id of zero or less counts as holding no headers, and the request then keeps its full
        // range of 0 to 2147483647.
        const int64_t top = oldest > 0 ? oldest : 0;
        CNewsRequest request{0, static_cast<uint32_t>(kMaxNewsId), static_cast<uint8_t>(count),
                             CNewsRequest::kOlderHeaders};
        if (top != 0) {
            // With 500 as the oldest id and a count of 20 the range is 480 to 500. With 5 and 20
            // the difference would be -15, so it is raised to 0 before the unsigned cast.
            request.firstId = static_cast<uint32_t>(std::max<int64_t>(top - count, 0));
            request.lastId = static_cast<uint32_t>(top);
        }
        return send(request);
    });
}

bool GetNewsBodyCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return GetNewsBody(command, context.Cache(), SenderOf(client), output);
}

bool GetOldNewsCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    CWriteGuard guard(client.GetLock());
    return GetOldNews(command, context.Cache(), SenderOf(client), output);
}

}  // namespace qxa
