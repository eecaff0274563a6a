#pragma once
// The news messages of a batch:
//   <news_header><id>N</id><timestamp>dd.mm.yyyy HH:MM:SS</timestamp>
//   <source><![CDATA[..]]></source><title><![CDATA[..]]></title></news_header>
//   <news_body><id>N</id><text><![CDATA[..]]></text></news_body>
// one message each (kind 0). Source, title and text are CDATA sections that any
// text keeps whole (see CDataText.h).
#include <cstdint>
#include <string>
#include <vector>

#include "model/NewsBody.h"
#include "model/NewsHeader.h"

namespace qxa {

class CTSCache;
class IOutputHost;

// The header's time is shown as given (utc_time off) or less the server's zone
// offset; its calendar text is that of the moment broken down as UTC.
std::string WriteNewsHeaderXml(const CNewsHeader& header, bool utcTime, const CTSCache& cache);
// The body's text: its bytes up to its length and up to the first zero byte.
std::string WriteNewsBodyXml(const CNewsBody& body);

// The news of one batch: each header's flags go into the cache's news store and
// the header is sent; a body whose header the store does not know is reported and
// dropped; the
// rest are joined with the parts kept from earlier batches, and each complete body
// is unpacked when its header says so and sent. A body that fails (unknown header,
// a body that does not unpack or unpacks past its bound) is logged and reported as
// "<error>CallBackNews: ..</error>", and the next one is still sent. Both lists are
// empty afterwards.
void SendNews(IOutputHost& host, std::vector<CNewsHeader>& headers, std::vector<CNewsBody>& bodies, bool utcTime,
              CTSCache& cache);

}  // namespace qxa
