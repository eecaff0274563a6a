#pragma once
// What the periodic pushes send: a client's security positions from the cache,
// and a union's united limits from the local portfolio calculation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/CallbackQueue.h"
#include "dispatcher/AccountPushes.h"
#include "model/UnitedPortfolio.h"
#include "output/PositionSettings.h"
#include "output/SecPositionElement.h"

namespace qxa {

class CTSCache;
class CTSClient;

class PositionPushContent final : public PushContent {
public:
    // A union's united portfolio with every section (by its code): 0 with the
    // record, else a result code and its text in `error`.
    using UnitedCalc = std::function<int32_t(const std::string& unionCode, std::string& error,
                                             std::unique_ptr<CUnitedPortfolio>& result)>;
    // The trade client's calculation; the session is asked for when a push runs.
    static UnitedCalc TradeClientCalc(std::function<CTSClient&()> session);

    // They are called on the task runner's thread; the cache is asked for
    // only when a push runs, so its owner may be made after the content.
    // Without a calculation a union's push sends nothing.
    // With an inquiry, a security a client's position names and the cache does
    // not hold is asked for before its line is written.
    PositionPushContent(std::function<CTSCache&()> cache, std::function<PositionSettings()> settings,
                        std::function<void(const ClientMessage&)> push, UnitedCalc united = {},
                        SecurityInquiry inquire = {})
        : m_cache(std::move(cache)),
          m_settings(std::move(settings)),
          m_push(std::move(push)),
          m_united(std::move(united)),
          m_inquire(std::move(inquire)) {}

    // "<positions>" + the union's united_limits + a forts_money line per member
    // + "</positions>" (kind 0); false, nothing sent, while position reports are
    // off or when the calculation fails (a warning names the union and the text).
    bool SendUnitedPositions(uint32_t unionId) override;

    // "<positions>" + the client's sec_position lines + "</positions>" (kind 5);
    // false, nothing sent, when it has none.
    bool PushClientPositions(const CClient& client, bool withEquity) override;

private:
    std::function<CTSCache&()> m_cache;
    std::function<PositionSettings()> m_settings;
    std::function<void(const ClientMessage&)> m_push;
    UnitedCalc m_united;
    SecurityInquiry m_inquire;
};

}  // namespace qxa
