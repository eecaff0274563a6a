#pragma once
// The news commands (see CommandHandler for the contract). Both ask the server for
// news and return; the news arrive later as news_header and news_body messages.
//   get_news_body news_id="N": the body of an item whose header arrived since the
//     last login (N from 0 to 2147483647);
//   get_old_news count="N": N (1 to 100) headers older than the oldest one held.
#include <functional>
#include <string>

#include <tinyxml.h>

#include "model/NewsRequest.h"

namespace qxa {

class CommandContext;
class CTSCache;

// Sends the request: true when it went to the server.
using NewsRequestSender = std::function<bool(const CNewsRequest&)>;

// The commands' steps over the cache's news store and a sender. The store is read
// under the cache's lock, the request sent after it is released. A request that
// could not be sent fails without a message; a standard exception inside gives its
// text, any other "Unknown error".
bool GetNewsBody(const TiXmlElement& command, const CTSCache& cache, const NewsRequestSender& send,
                 std::string& output);
bool GetOldNews(const TiXmlElement& command, const CTSCache& cache, const NewsRequestSender& send, std::string& output);

// The registered handlers: each runs under the write side of the trade client's
// lock, over the news store of the trade client's cache.
bool GetNewsBodyCommand(CommandContext& context, TiXmlElement& command, std::string& output);
bool GetOldNewsCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa
