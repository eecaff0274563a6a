#pragma once
// The margin positions and the fund portfolio an automation host asks for
// (RQ_MARGIN_POS, RQ_MARGIN_POS_LIST, RQ_FOND_PORTFOLIO). Their figures are
// the server's; the library keeps them in reply order.
#include <array>
#include <cstdint>
#include <vector>

namespace qxa {

// One security of a margin position list: its id is sent, its figures filled.
struct MarginPosListEntry {
    uint16_t secid = 0;
    std::array<int64_t, 7> figures{};
};

// One security's margin position, in the stock form (the securities markets
// and market 15) or the derivatives form (markets 4 and 5).
struct CMarginPosRecord {
    enum class Form : uint8_t { Stock, Derivatives };
    Form form = Form::Stock;
    std::vector<int64_t> figures;  // in reply order, the further ones included
    std::vector<uint16_t> words;   // in reply order
    uint8_t more = 0;              // not 0: the further figures follow
};

struct CFondPortfolio {
    uint32_t clientId = 0;  // sent
    std::array<int64_t, 2> figures{};
    std::array<uint16_t, 7> words{};  // the reply sends them as first, third, second, fourth to seventh
};

}  // namespace qxa
