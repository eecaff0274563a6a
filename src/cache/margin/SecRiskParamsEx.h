#pragma once
// The extended risk parameters of a security for one client: its own
// coefficients and flags with per-board overrides, and a table of them by
// client in which entries are marked deleted and purged later. No lock of its
// own.
#include <cstdint>
#include <map>
#include <optional>

#include "cache/margin/SecRiskParams.h"

namespace qxa {

class CSecRiskParamsEx {
public:
    CSecRiskParamsEx() = default;
    explicit CSecRiskParamsEx(const CSecRiskParams& own) : m_own(own) {}

    // Every coefficient 0 and every flag not set, the overrides gone.
    void Reset();
    void PutBoard(uint16_t board, const CSecRiskParams& params) { m_boards[board] = params; }
    // The board's override, else the record's own parameters.
    CSecRiskParams GetBoard(uint16_t board) const;
    const CSecRiskParams* GetBoardPtr(uint16_t board) const;
    // The own parameters empty and no override.
    bool IsEmpty() const { return m_own.IsEmpty() && m_boards.empty(); }

    CSecRiskParams& Own() { return m_own; }
    const CSecRiskParams& Own() const { return m_own; }
    uint8_t deleted = 0;

private:
    CSecRiskParams m_own;
    std::map<uint16_t, CSecRiskParams> m_boards;
};

class CSecRiskParamsMap {
public:
    // Marks every client.
    static constexpr uint32_t kAllClientIds = 0xFFFFFFFFu;

    std::optional<CSecRiskParamsEx> GetClient(uint32_t client) const;
    const CSecRiskParamsEx* FindClient(uint32_t client) const;
    // The client's rule for the board; false when the client has no entry.
    bool Get(uint32_t client, uint16_t board, CSecRiskParams& out) const;
    const CSecRiskParams* GetPtr(uint32_t client, uint16_t board) const;
    void PutClient(uint32_t client, const CSecRiskParamsEx& params) { m_clients[client] = params; }
    void EraseClient(uint32_t client) { m_clients.erase(client); }
    void MarkDeleted(uint32_t client);
    // True for a client without an entry.
    bool IsDeleted(uint32_t client) const;
    // Erases the entries marked deleted.
    void Purge();
    std::size_t Count() const { return m_clients.size(); }

private:
    std::map<uint32_t, CSecRiskParamsEx> m_clients;
};

}  // namespace qxa
