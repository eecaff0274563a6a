/*
 * Keeps the built-in columns as a constant table and hands out a pointer to its first row.
 */
#include "tradeclient/poll/BuiltInColumns.h"

#include <array>

#include "platform/Cp1251Literal.h"

namespace qxa {

namespace {
using namespace platform::literals;

// Position, not id, sets the order. Extra rows fail to compile, but missing ones become zeroed
// columns at the end, so kBuiltInColumnCount must change with the table.
constexpr std::array<CBuiltInColumn, kBuiltInColumnCount> kColumns{{
    {254, 31, "Instrument code", u8"Код инструмента"_w1251, "CODE"},
    {241, 31, "Board", "", ""},
    {247, 31, "ISIN", "ISIN", "ISIN"},
    {252, 31, "Instrument", u8"Инструмент"_w1251, "NAME"},
    {251, 2, "Accrued int.", u8"НКД"_w1251, "ACCRUEDINT"},
    {250, 6, "Rate", u8"Курс"_w1251, "RATE"},
    {249, 0, "Price step", u8"Шаг цены"_w1251, "MINSTEP"},
    {248, 0, "Price decimals", u8"Дес.знаков в цене"_w1251, "DECIMALS"},
    {246, 0, "Lotsize", "", ""},
    {245, 30, "Point value", "", ""},
    {244, 2, "Basic buy-margin", "", ""},
    {242, 6, "Min.price allowed", "", ""},
    {243, 6, "Max.price allowed", "", ""},
}};
}  // namespace

// The pointer carries no length; readers must stop at kBuiltInColumnCount.
const CBuiltInColumn* BuiltInColumns() { return kColumns.data(); }

}  // namespace qxa
