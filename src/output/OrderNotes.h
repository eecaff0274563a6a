#pragma once
// The notes the message output reads and ties to order numbers: the client's
// broker references kept by the library. A host without notes keeps none: every
// operation has a default that does nothing.
#include <cstdint>
#include <string>

namespace qxa {

// What identifies the note of a conditional order that has no order number yet.
struct OrderNoteKey {
    std::string seccode;  // "????????????" for a security without a code
    uint32_t market = 0;
    uint32_t clientId = 0;
    uint32_t time = 0;  // the accept moment
    char buySell = 0;
    uint32_t price = 0;  // 0xFFFFFFFF for a by-market order
    uint32_t conditionPrice = 0;
};

class IOrderNotes {
public:
    virtual ~IOrderNotes() = default;

    // The notes: the client's broker references kept by the library (the connect
    // parameter notes_file switches them on). A note is tied to the order number
    // once the exchange gives one; the texts come back empty when there is no note.
    virtual bool NotesOn() const { return false; }
    virtual void SetNoteOrderNo(int64_t orderNo, uint32_t transactionId) {
        (void)orderNo;
        (void)transactionId;
    }
    virtual void SetNoteOrderNoByKey(int64_t orderNo, const OrderNoteKey& key) {
        (void)orderNo;
        (void)key;
    }
    // Keeps the moment of the order's trade with its note (seconds since 1970).
    virtual void SetNoteTradeTime(int64_t orderNo, uint32_t tradeTime) {
        (void)orderNo;
        (void)tradeTime;
    }
    virtual std::string GetNoteByOrderNo(int64_t orderNo) const {
        (void)orderNo;
        return {};
    }
    virtual std::string GetNoteByOrderKey(const OrderNoteKey& key) const {
        (void)key;
        return {};
    }
    virtual std::string GetNoteByTransactionId(uint32_t transactionId) const {
        (void)transactionId;
        return {};
    }
};

}  // namespace qxa
