/*
 * Maps a file kind to the folder it is stored in and tells which kinds need special handling on
 * creation or when empty. Nothing is kept here: the folders are read from the owner on each call.
 */
#include "tradeclient/files/FileKinds.h"

#include "model/ConnectionData.h"

namespace qxa {

std::optional<std::string> FileKindDirectory(const CConnectionData& owner, uint32_t kind) {
    const std::string* folder = nullptr;
    switch (kind) {
        case kFileUpdate: folder = &owner.fileDirectories[0]; break;
        case kFileProgram: folder = &owner.fileDirectories[1]; break;
        case kFileKeyAnswerMs:
        case kFileKeyAnswerGost:
        case kFileKeyAnswerGost2: return std::string(".");
        case kFileKeyRsa:
        case kFileKeyCryptoPro:
        case kFileCounterparties:
        case kFileKeySignalCom:
        case kFileKeyCryptoPro256:
        case kFileKeyCryptoPro512: folder = &owner.fileDirectories[2]; break;
        default: return std::nullopt;
    }
    // An unconfigured folder gives no value instead of an empty path, so it can't be mistaken for
    // the current directory.
    if (folder->empty()) return std::nullopt;
    return *folder;
}

bool IsKeyAnswer(uint32_t kind) {
    return kind == kFileKeyAnswerMs || kind == kFileKeyAnswerGost || kind == kFileKeyAnswerGost2;
}

// Matches the kinds that FileKindDirectory puts in "."; a kind added there must be added to
// IsKeyAnswer too.
bool IsCreatedNew(uint32_t kind) { return IsKeyAnswer(kind); }

bool IsDroppedWhenEmpty(uint32_t kind) {
    return kind == kFileKeyRsa || kind == kFileKeyCryptoPro || kind == kFileCounterparties ||
           kind == kFileKeySignalCom || kind == kFileKeyCryptoPro256 || kind == kFileKeyCryptoPro512;
}

}  // namespace qxa
