// Event 91, R_SYSPARAMS: the server's system parameters in a packed field
// container; each parameter found with its kind becomes a notice whose kind
// carries the parameter's number in its second byte.
#include <cmath>
#include <cstdint>
#include <limits>

#include "tradeclient/events/EventReader.h"
#include "tradeclient/events/SysParamsEvent.h"
#include "transport/SocketStream.h"
#include "transport/XMessage.h"

namespace qxa {

namespace {

constexpr const char* kInvalid = "R_SYSPARAMS invalid buffer";
constexpr uint32_t kSysParams = 91;
constexpr uint32_t kPriceDeviationMax = kSysParams + 256 * 1;
constexpr uint32_t kPriceDeviationHard = kSysParams + 256 * 2;
constexpr uint32_t kPercentMarketMax = kSysParams + 256 * 3;
constexpr uint32_t kPercentMarketHard = kSysParams + 256 * 4;

uint32_t Widened(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

int32_t PriceDeviationValue(double percent) {
    // The value travels in 16 bits: one that does not fit is held at the
    // nearest end rather than wrapped into a number of the other sign.
    const double scaled = std::round(percent * 100.0);
    if (scaled >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (scaled <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int32_t>(scaled);
}

void ReadSysParams(CEventContext& c) {
    int32_t length = 0;
    if (!c.stream.ReadPacked32(length) || length < 1) c.Fail(kInvalid);
    const uint8_t* data = nullptr;
    if (!c.stream.GetBytes(data, static_cast<uint32_t>(length))) c.Fail(kInvalid);
    const auto container = CreateXMessage(32);
    if (!container || !container->Unpack(data, length, 0)) c.Fail("R_SYSPARAMS unpack failed");
    auto& notices = c.batch.m_Notices;
    double deviation = 0;
    // A deviation that is not a number has no value to show.
    if (container->GetDouble("SP_PRICE_DEVIATION_MAX", deviation) && !std::isnan(deviation))
        notices.emplace_back(kPriceDeviationMax, Widened(PriceDeviationValue(deviation)));
    uint8_t flag = 0;
    if (container->GetByte("SP_PRICE_DEVIATION_HARD", flag)) notices.emplace_back(kPriceDeviationHard, flag);
    int16_t percent = 0;
    if (container->GetShort("SP_PERCENT_MARKET_MAX", percent))
        notices.emplace_back(kPercentMarketMax, Widened(percent));
    if (container->GetByte("SP_PERCENT_MARKET_HARD", flag)) notices.emplace_back(kPercentMarketHard, flag);
}

}  // namespace qxa
