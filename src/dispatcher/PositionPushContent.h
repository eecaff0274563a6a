#pragma once
// What the periodic pushes send: a client's security positions from the cache.
// The united limits of a union come from the local portfolio calculation, which
// is not here yet: until then a union's push sends nothing.
#include <functional>

#include "common/CallbackQueue.h"
#include "dispatcher/AccountPushes.h"
#include "output/PositionSettings.h"

namespace qxa {

class CTSCache;

class PositionPushContent final : public PushContent {
public:
    // The three are called on the task runner's thread; the cache is asked for
    // only when a push runs, so its owner may be made after the content.
    PositionPushContent(std::function<CTSCache&()> cache, std::function<PositionSettings()> settings,
                        std::function<void(const ClientMessage&)> push)
        : m_cache(std::move(cache)), m_settings(std::move(settings)), m_push(std::move(push)) {}

    // "<positions>" + the client's sec_position lines + "</positions>" (kind 5);
    // false, nothing sent, when it has none.
    bool PushClientPositions(const CClient& client, bool withEquity) override;

private:
    std::function<CTSCache&()> m_cache;
    std::function<PositionSettings()> m_settings;
    std::function<void(const ClientMessage&)> m_push;
};

}  // namespace qxa
