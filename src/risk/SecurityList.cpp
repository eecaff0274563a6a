#include "risk/SecurityList.h"

#include <optional>

#include "cache/ops/SecurityOps.h"
#include "common/Helpers.h"

namespace qxa {

namespace {

constexpr std::size_t kItemMax = 511;   // characters of an item
constexpr std::size_t kFieldMax = 255;  // characters of a board or a code

// Splits `text` at `separator` the way every list of the system is split.
std::vector<std::string> Fields(std::string_view text, char separator) {
    const std::string line(text);  // the splitter reads up to a terminator
    LineSplitter splitter;
    splitter.SetSeparator(static_cast<uint8_t>(separator));
    const char* cursor = line.c_str();
    const int32_t count = splitter.Split(&cursor, line.c_str() + line.size(), nullptr, nullptr);
    std::vector<std::string> fields;
    for (int32_t i = 0; i < count; ++i) fields.emplace_back(splitter.GetField(i));
    return fields;
}

std::optional<CSecurityData> ItemSecurity(const CacheStores& stores, const std::string& item,
                                          const SecurityMarketTest& onMarket) {
    // Longer than a board and a code can be: refused, not cut to another name.
    if (item.size() > kItemMax) return std::nullopt;
    const std::vector<std::string> fields = Fields(item, ':');
    if (fields.size() != 2) return std::nullopt;
    const std::string& board = fields[0];
    const std::string& code = fields[1];
    if (board.empty() || code.empty() || board.size() > kFieldMax || code.size() > kFieldMax) return std::nullopt;
    std::optional<CSecurityData> security = GetSecurityByCode(stores, code, {}, board);
    if (!security || !onMarket(*security)) return std::nullopt;
    return security;
}

}  // namespace

bool ListedSecurities(const CacheStores& stores, std::string_view list, const SecurityMarketTest& onMarket,
                      std::vector<CSecurityData>& securities, std::string& bad) {
    std::vector<std::string> items = Fields(list, ',');
    if (items.empty()) items.emplace_back();  // an empty list names no security
    for (const std::string& item : items) {
        std::optional<CSecurityData> security = ItemSecurity(stores, item, onMarket);
        if (!security) {
            bad = item;
            return false;
        }
        securities.push_back(std::move(*security));
    }
    return true;
}

}  // namespace qxa
