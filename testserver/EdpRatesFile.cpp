#include "testserver/EdpRatesFile.h"

namespace qxa {

namespace testserver {

namespace marketfile {

void ReadEdpRates(const Reader& r, const pugi::xml_node& section, MarketModel& m) {
    if (section.first_attribute())
        r.Fail(section, "unknown attribute '" + std::string(section.first_attribute().name()) + "'");
    ForEach(r, section, "edp-rate", [&](const pugi::xml_node& e) {
        r.Only(e, {"code", "security-code", "market", "rate"});
        EdpRateRecord x;
        x.code = r.Text(e, "code", 4, true);
        // A security the file need not hold: the client then takes the record's rate.
        x.securityCode = r.Text(e, "security-code", 25);
        x.market = As<uint8_t>(r.Number(e, "market", 0, 255, false));
        x.rate = As<int32_t>(r.Number(e, "rate", INT32_MIN, INT32_MAX, false));
        m.edpRates.push_back(x);
    });
}

}  // namespace marketfile

}  // namespace testserver

}  // namespace qxa
