#pragma once
// The quotation columns: the tag and decimals under which each server parameter
// id is shown in a `quotation`, and a session's table of them by column index.
//
// The table is made from the column list of the session it serves (the ids the
// server sent and the positions it gave them), every parameter id searched, so
// a column list that differs from one connection to the next, or that holds
// only a few high ids, is shown by its own tags.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qxa {

class CReferenceLists;

// How a column's value is written.
enum class ColumnForm : uint8_t {
    Fixed,      // a mantissa with the column's own decimals
    Security,   // a mantissa with the security's decimals
    Time,       // a server time
    Character,  // the low byte as a letter
};

struct QuotationColumn {
    std::string_view tag;
    ColumnForm form = ColumnForm::Fixed;
    uint8_t decimals = 0;  // of a Fixed column
};

// The column of a parameter id; null for an id that is never shown.
const QuotationColumn* FindQuotationColumn(uint8_t parameterId);

// Thrown for a column index outside the table.
class ErrIncorrectTagIndex : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QuotationTags {
public:
    QuotationTags() = default;
    // From the session's column list; call with the cache's lock held.
    static QuotationTags FromColumns(const CReferenceLists& lists);

    size_t Size() const { return m_columns.size(); }
    // Null for an index no shown parameter id has. Throws ErrIncorrectTagIndex with
    // "Negative param index" or "Too large param index".
    const QuotationColumn* At(int32_t index) const;
    // The decimals of the column's values; 1 for a column without a tag.
    uint32_t Decimals(int32_t index, uint32_t securityDecimals) const;

private:
    std::vector<const QuotationColumn*> m_columns;
};

}  // namespace qxa
