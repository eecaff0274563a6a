// Deep and entity-laden nesting through the guard: whatever the guard lets through,
// the parser must read no deeper than the guard counted, and the guard's reading must
// agree with the parser's on whether the text is well-formed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "common/XmlScan.h"
#include "common/XmlText.h"
#include "support/TreeDepth.h"

using namespace qxa;
using testsupport::TreeDepth;

namespace {

class DepthCount : public XmlScanHandler {
public:
    bool OnElement(std::string_view, size_t depth) override {
        deepest = std::max(deepest, depth);
        return true;
    }
    size_t deepest = 0;
};

// Short tokens that make deep text from few bytes: each input byte picks one.
const char* const kPieces[] = {"<a>",       "</a>", "<a x=\"", "\">",    "&#x", "x41;", "\"", "'", "<!--", "-->",
                               "<![CDATA[", "]]>",  "<?xml ",  "?>",     "<!",  ">",    "/>", " ", "&#",   "1;",
                               "&amp;",     "&",    ";",       "<b y='", "'>",  "</b>", "=",  "<", "x",    "<a/>"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    if (size > 0 && data[0] % 2 == 0) {
        // Tokens, each repeated: reaches thousands of levels in a short input.
        for (size_t i = 1; i + 1 < size; i += 2) {
            const char* piece = kPieces[data[i] % std::size(kPieces)];
            for (int k = 0; k <= data[i + 1] % 64; ++k) text += piece;
        }
    } else if (size > 0) {
        text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    }

    const char* refusal = XmlBoundsRefusal(text);
    if (refusal) return 0;
    DepthCount count;
    const XmlScanResult scan = ScanXml(text, count);
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (TreeDepth(doc) > count.deepest) std::abort();
    if (doc.Error() != scan.error) std::abort();
    return 0;
}
