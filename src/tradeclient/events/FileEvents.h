#pragma once
// Event 97: a block of a file the server sends.
namespace qxa {

struct CEventContext;

// Appends the block to the poll's received files (m_FileChunks).
void ReadFile(CEventContext& c);

}  // namespace qxa
