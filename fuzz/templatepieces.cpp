// Risk template pieces as the server sends them: a run of arbitrary piece
// headers and bytes, or a text compressed here and cut into pieces. Whatever
// they hold, no piece lands past the announced compressed length, a delivery
// given up says why, and a complete one is read as a template.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "risk/RiskTemplate.h"
#include "risk/RiskTemplateStore.h"
#include "tradeclient/requests/TemplatePieces.h"

using namespace qxa;

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    bool Take(void* out, size_t n) {
        if (size < n) return false;
        std::memcpy(out, data, n);
        data += n;
        size -= n;
        return true;
    }
};

void Finish(CTemplatePieces& pieces, CTemplatePieces::Step step) {
    CRiskTemplateStore store;
    if (step == CTemplatePieces::Step::kGivenUp) {
        if (pieces.Cause().empty()) std::abort();
        store.PutDamaged(1, pieces.Cause());
        if (store.GetStatus(1).state != TemplateState::kDamaged) std::abort();
        return;
    }
    if (step != CTemplatePieces::Step::kComplete) return;
    const auto text = pieces.Text();
    if (!text) {
        if (pieces.Cause().empty()) std::abort();
        return;
    }
    const CRiskTemplate::Read read = CRiskTemplate::LoadFromXml(*text, {});
    if (read.ok)
        store.Put(1, read.risk);
    else
        store.PutDamaged(1, read.error);
}

// Headers and bytes as they come.
void Raw(Input in) {
    CTemplatePieces pieces;
    CTemplatePieces::Step step = CTemplatePieces::Step::kMore;
    int32_t compressed = -1;
    while (step == CTemplatePieces::Step::kMore) {
        CTemplatePieceHeader header;
        uint16_t piece = 0;
        if (!in.Take(&header.kind, 1) || !in.Take(&header.textLength, 4) || !in.Take(&header.compressedLength, 4) ||
            !in.Take(&piece, 2))
            return;
        header.pieceLength = piece;
        if (compressed < 0) compressed = header.compressedLength;
        step = pieces.Check(header);
        if (step != CTemplatePieces::Step::kMore) break;
        const size_t n = std::min<size_t>(piece, in.size);
        step = pieces.Add(in.data, static_cast<uint32_t>(n));
        in.data += n;
        in.size -= n;
        if (compressed > 0 && pieces.Received() > static_cast<uint32_t>(compressed)) std::abort();
    }
    Finish(pieces, step);
}

// The rest of the input compressed, then cut into pieces of the first byte's size.
void Compressed(Input in) {
    uint8_t cut = 0;
    if (!in.Take(&cut, 1)) return;
    uLongf size = compressBound(in.size);
    std::vector<uint8_t> doc(size);
    if (compress(doc.data(), &size, in.data, in.size) != Z_OK) return;
    doc.resize(size);
    const size_t step = cut == 0 ? doc.size() : cut;
    CTemplatePieces pieces;
    CTemplatePieces::Step state = CTemplatePieces::Step::kMore;
    for (size_t at = 0; at < doc.size() && state == CTemplatePieces::Step::kMore; at += step) {
        const size_t n = std::min(step, doc.size() - at);
        const CTemplatePieceHeader header{1, static_cast<int32_t>(in.size), static_cast<int32_t>(doc.size()),
                                          static_cast<int32_t>(n)};
        state = pieces.Check(header);
        if (state == CTemplatePieces::Step::kMore) state = pieces.Add(doc.data() + at, static_cast<uint32_t>(n));
    }
    // An empty text cannot be announced: its length 0 is refused.
    if (in.size > 0 && state != CTemplatePieces::Step::kComplete) std::abort();
    Finish(pieces, state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Input in{data + 1, size - 1};
    if (data[0] & 1)
        Compressed(in);
    else
        Raw(in);
    return 0;
}
