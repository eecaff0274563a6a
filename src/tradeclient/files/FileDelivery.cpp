/*
 * Turns each polled file block into calls on the downloader: a block with a header announces its
 * file through SetIncoming, then calls Open and StartAt, and the block's bytes go to OnData in
 * pieces of at most kPieceMax. A block without a header relies on the downloader still receiving
 * the same kind from an earlier block, so the order of the blocks matters.
 */
#include "tradeclient/files/FileDelivery.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "tradeclient/files/Downloader.h"

namespace qxa {

namespace {

void DeliverBlock(CDownloader& downloader, const CFileData& block) {
    const uint32_t kind = block.values[0] & kFileBlockKindMask;
    const bool last = (block.values[0] & kFileBlockLast) != 0;
    if (block.header) {
        // strnlen stops at the array's size, so a name that fills it without a terminating zero is
        // still read within bounds.
        const std::string name(block.fileName.data(), strnlen(block.fileName.data(), block.fileName.size()));
        // A size past the signed range is refused by the receiver as out of bounds.
        const uint32_t size = block.values[1];
        const int32_t expected =
            size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(size);
        downloader.SetIncoming(name, expected, block.values[3]);
        if (!downloader.Open(CDownloader::kReceiving, kind)) return;
        if (!downloader.StartAt(block.values[2])) return;
    } else if (!downloader.IsReceiving() || downloader.Kind() != kind) {
        return;
    }
    const std::vector<uint8_t>& data = block.data;
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(CDownloader::kPieceMax, data.size() - at);
        const bool lastPiece = last && at + n == data.size();
        std::vector<uint8_t> piece(data.begin() + static_cast<std::ptrdiff_t>(at),
                                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        // The end flag shares the word with the byte count. A last block of kPieceMax + 1 bytes
        // gives a full piece without the flag, then a piece of one byte with it.
        const uint32_t length = static_cast<uint32_t>(n) | (lastPiece ? CDownloader::kLastPiece : 0u);
        // An empty block still enters the loop once: marked last, it sends a flagged piece of
        // length 0 that ends the file, otherwise it sends nothing.
        if (n == 0 && !lastPiece) break;
        if (downloader.OnData(length, std::move(piece)) == 0) return;
    } while (at < data.size());
}

}  // namespace

void DeliverFileBlocks(CDownloader& downloader, const std::vector<std::unique_ptr<CFileData>>& blocks) {
    for (const auto& block : blocks)
        if (block) DeliverBlock(downloader, *block);
}

}  // namespace qxa
