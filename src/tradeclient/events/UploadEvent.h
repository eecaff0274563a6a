#pragma once
// Event 32, R_UPLOAD: a chunk of an upload.
namespace qxa {

struct CEventContext;

void ReadUpload(CEventContext& c);

}  // namespace qxa
