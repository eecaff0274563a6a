#pragma once
// The kinds of file the server sends and the folder each is stored in.
#include <cstdint>
#include <optional>
#include <string>

namespace qxa {

class CConnectionData;

enum FileKind : uint32_t {
    kFileUpdate = 1,
    kFileProgram = 2,
    kFileKeyAnswerMs = 3,
    kFileKeyAnswerGost = 4,
    kFileKeyRsa = 5,
    kFileKeyCryptoPro = 6,
    kFileCounterparties = 7,
    kFileKeyAnswerGost2 = 8,
    kFileKeySignalCom = 9,
    kFileKeyCryptoPro256 = 10,
    kFileKeyCryptoPro512 = 11,
};

// The kind's folder: one of the session record's three, "." (the current
// directory) for the answers to a key registration; none for an unknown kind
// or a folder not configured.
std::optional<std::string> FileKindDirectory(const CConnectionData& owner, uint32_t kind);
// The answers to a key registration (kinds 3, 4 and 8).
bool IsKeyAnswer(uint32_t kind);
// The server's public keys and the counterparty list: an empty one is not kept.
bool IsDroppedWhenEmpty(uint32_t kind);
// Kinds whose file is only ever created new, never over a file or a link
// already there: those of the current directory, which is not the server's
// folder but the host's (the answers to a key registration).
bool IsCreatedNew(uint32_t kind);

}  // namespace qxa
