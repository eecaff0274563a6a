#include "commands/OrderSender.h"

#include "tradeclient/TSClient.h"

namespace qxa {

namespace {

// The trade client's transaction operations are not part of the session yet:
// nothing is sent, and the commands answer as for a session that cannot send.
class TradeClientOrderSender final : public IOrderSender {
public:
    explicit TradeClientOrderSender(CTSClient& client) : m_client(client) {}
    std::optional<TransactionReply> Transact(CTransaction&) override { return std::nullopt; }
    CancelMoveOutcome CancelMoveOrder(const CancelMoveRequest&) override { return CancelMoveOutcome{}; }
    std::optional<std::string> MakeCondOrderOwn(uint32_t) override { return std::nullopt; }

private:
    [[maybe_unused]] CTSClient& m_client;
};

}  // namespace

std::unique_ptr<IOrderSender> MakeOrderSender(CTSClient& client) {
    return std::make_unique<TradeClientOrderSender>(client);
}

}  // namespace qxa
