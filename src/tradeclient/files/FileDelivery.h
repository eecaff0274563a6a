#pragma once
// How the file blocks of a poll (event 97) reach the file receiver: a block
// with the header opens the file it announces, its bytes follow in pieces the
// receiver takes, and the block marked last ends the file.
#include <memory>
#include <vector>

#include "model/FileRecords.h"

namespace qxa {

class CDownloader;

// The blocks in their order. A block of a file the receiver has not opened
// (refused or ended) is dropped.
void DeliverFileBlocks(CDownloader& downloader, const std::vector<std::unique_ptr<CFileData>>& blocks);

}  // namespace qxa
