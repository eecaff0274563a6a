/*
 * Finds the tag and form of a parameter id in a constant table, and builds from it a session's
 * table ordered by column index. The session table holds pointers into the constant one, which
 * lives as long as the program, so copies of it stay valid. Readers of the session table must
 * expect null for a column that is not shown, and an exception for an index outside it.
 */
#include "output/QuotationTags.h"

#include <array>

#include "cache/stores/ReferenceLists.h"

namespace qxa {

namespace {

constexpr size_t kIds = 56;

using F = ColumnForm;
// The place in the array is the parameter id, so the empty rows must stay: they keep "last" at 14,
// "lcurrentprice" at 42 and "selldeposit" at 55. Removing one would shift every later tag to a
// wrong id.
constexpr std::array<QuotationColumn, kIds> kColumns = {{
    {"biddeptht", F::Fixed, 0},
    {"numbids", F::Fixed, 0},
    {"offerdeptht", F::Fixed, 0},
    {"numoffers", F::Fixed, 0},
    {"biddepth", F::Fixed, 0},
    {"offerdepth", F::Fixed, 0},
    {"bid", F::Security, 0},
    {"offer", F::Security, 0},
    {"numtrades", F::Fixed, 0},
    {"voltoday", F::Fixed, 0},
    {"openpositions", F::Fixed, 0},
    {"deltapositions", F::Fixed, 0},
    {"quantity", F::Fixed, 0},
    {"time", F::Time, 0},
    {"last", F::Security, 0},
    {"change", F::Security, 0},
    {"priceminusprevwaprice", F::Security, 0},
    {},  // 17
    {"valtoday", F::Fixed, 3},
    {"yield", F::Fixed, 2},
    {"waprice", F::Security, 0},
    {"yieldatwaprice", F::Fixed, 2},
    {"marketpricetoday", F::Security, 0},
    {},  // 23
    {"volatility", F::Fixed, 2},
    {"theoreticalprice", F::Security, 0},
    {"highbid", F::Security, 0},
    {"lowoffer", F::Security, 0},
    {"high", F::Security, 0},
    {"low", F::Security, 0},
    {"open", F::Security, 0},
    {"closeprice", F::Security, 0},
    {"closeyield", F::Fixed, 2},
    {"status", F::Character, 0},
    {"tradingstatus", F::Character, 0},
    {},  // 35
    {},
    {},
    {},
    {},
    {},
    {},  // 41
    {"lcurrentprice", F::Security, 0},
    {},  // 43
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},  // 53
    {"buydeposit", F::Fixed, 2},
    {"selldeposit", F::Fixed, 2},
}};

}  // namespace

const QuotationColumn* FindQuotationColumn(uint8_t parameterId) {
    // The range is tested first, since an id can be as high as 255 and the second test reads the
    // array.
    if (parameterId >= kIds || kColumns[parameterId].tag.empty()) return nullptr;
    return &kColumns[parameterId];
}

QuotationTags QuotationTags::FromColumns(const CReferenceLists& lists) {
    QuotationTags tags;
    const int32_t count = lists.GetSymbolColumnCount(true);
    if (count <= 0) return tags;
    // Columns start as null, and one whose id has no tag stays so.
    tags.m_columns.assign(static_cast<size_t>(count), nullptr);
    // Every id the server may index, whatever the column count: a list of three
    // columns may well hold ids 14, 54 and 55.
    for (unsigned id = 0; id < CReferenceLists::kFirstOwnColumn; ++id) {
        const QuotationColumn* column = FindQuotationColumn(static_cast<uint8_t>(id));
        if (!column) continue;
        const int32_t index = lists.GetSymbolColumnIndex(static_cast<uint8_t>(id));
        // An index outside the count is dropped. If two shown ids had the same index, the higher
        // id would win.
        if (index >= 0 && index < count) tags.m_columns[static_cast<size_t>(index)] = column;
    }
    return tags;
}

const QuotationColumn* QuotationTags::At(int32_t index) const {
    // Tested before the cast below, which would turn -1 into a huge number and report it as too
    // large.
    if (index < 0) throw ErrIncorrectTagIndex("Negative param index");
    if (static_cast<size_t>(index) >= m_columns.size()) throw ErrIncorrectTagIndex("Too large param index");
    return m_columns[static_cast<size_t>(index)];
}

uint32_t QuotationTags::Decimals(int32_t index, uint32_t securityDecimals) const {
    const QuotationColumn* column = At(index);
    // For a security with 4 decimals, "last" gives 4, "valtoday" its own 3 and "time" 1.
    if (!column || column->form == ColumnForm::Time || column->form == ColumnForm::Character) return 1;
    return column->form == ColumnForm::Security ? securityDecimals : column->decimals;
}

}  // namespace qxa
