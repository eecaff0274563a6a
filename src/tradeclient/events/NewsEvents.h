#pragma once
// Events 53 and 54: a news header, and a news body in parts.
namespace qxa {

struct CEventContext;

void ReadNews(CEventContext& c);
void ReadNewsUpload(CEventContext& c);

}  // namespace qxa
