#pragma once
// Events 7 (BOOK), 92 (AmBOOK) and 101 (ClearBook): the market depth of a
// security in its two forms, and the clearing of a board's depth.
namespace qxa {

struct CEventContext;

// The price levels of a board's quote table, each price sent as the change
// from the line before it.
void ReadOneBook(CEventContext& c);
// The numbered lines of the primary board's book, each with the fields that changed.
void ReadOneBookAmer(CEventContext& c);
// Empties the book and quote table of one board, or of every board.
void ReadClearBook(CEventContext& c);

}  // namespace qxa
