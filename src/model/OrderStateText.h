#pragma once
// The texts that explain the state of an order, a stop order or a multileg order
// in the messages to the client. Texts are Windows-1251.
#include <cstdint>
#include <string>
#include <string_view>

namespace qxa {

// What the order texts read of an order, a stop order or a multileg order.
struct OrderStateView {
    uint32_t status = 0;
    uint32_t stateFlags = 0;
    int32_t resultCode = 0;
    std::string_view result;  // the server's text, may be empty
    // Orders only: the total quantity in lots and the two figures of the reply.
    int64_t totalQuantity = 0;
    int64_t RSP1 = 0;
    int64_t RSP2 = 0;  // rewritten for some rejections
};

// The text that explains the state of a stop order, an order, a multileg order.
// Both out texts are emptied; only the first receives a text. `lotSize` is the
// lot size of the order's board entry (null when there is no security or no
// such board). Each returns 1.
int32_t StopOrderResultText(const OrderStateView& stop, std::string& text, std::string& text2);
int32_t OrderResultText(OrderStateView& order, std::string& text, std::string& text2, const uint32_t* lotSize);
int32_t MultilegOrderResultText(const OrderStateView& order, std::string& text);

}  // namespace qxa
