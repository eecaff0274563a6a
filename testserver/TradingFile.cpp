#include "testserver/TradingFile.h"

#include <algorithm>

namespace qxa {

namespace testserver {

namespace marketfile {

void ReadOrders(const Reader& r, const pugi::xml_node& section, MarketModel& m) {
    if (section.first_attribute())
        r.Fail(section, "unknown attribute '" + std::string(section.first_attribute().name()) + "'");
    ForEach(r, section, "order", [&](const pugi::xml_node& e) {
        r.Only(e, {"security", "board", "side", "price", "quantity"});
        RestingOrderRecord o;
        o.security = As<uint16_t>(r.Number(e, "security", 0, 65534, true));
        const auto security = std::find_if(m.securities.begin(), m.securities.end(),
                                           [&](const SecurityRecord& s) { return s.id == o.security; });
        if (security == m.securities.end())
            r.Fail(e, "attribute 'security' names no security " + std::to_string(o.security));
        o.board = As<uint16_t>(r.Number(e, "board", 0, 65534, true));
        if (std::find(security->boards.begin(), security->boards.end(), o.board) == security->boards.end())
            r.Fail(e, "attribute 'board': security " + std::to_string(o.security) + " has no board " +
                          std::to_string(o.board));
        const std::string side = r.Text(e, "side", 1, true);
        if (side != "B" && side != "S") r.Fail(e, "attribute 'side' must be B or S");
        o.side = side[0];
        o.price = As<int32_t>(r.Number(e, "price", INT32_MIN, INT32_MAX, true));
        if (o.price % security->priceStep != 0)
            r.Fail(e,
                   "attribute 'price' is not a multiple of the security's step " + std::to_string(security->priceStep));
        o.quantity = As<int32_t>(r.Number(e, "quantity", 1, INT32_MAX, true));
        m.orders.push_back(o);
    });
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
