/*
 * Gathers position items per client under a mutex and, once told that the snapshot is accepted,
 * swaps the whole map out and pushes one message per client from the local copy.
 */
#include "dispatcher/HeldBackPositions.h"

#include <utility>

namespace qxa {

namespace {

constexpr uint16_t kPositionsKind = 5;

}  // namespace

void HeldBackPositions::Hold(uint32_t client, std::string item) {
    platform::MutexLock lock(m_mutex);
    m_items[client].push_back(std::move(item));
}

std::size_t HeldBackPositions::SendPending(bool snapshotAccepted,
                                           const std::function<void(const ClientMessage&)>& push) {
    if (!snapshotAccepted) return 0;
    std::map<uint32_t, std::vector<std::string>> taken;
    {
        platform::MutexLock lock(m_mutex);
        // The swap leaves m_items empty in one step, so an item held during the pushes waits for
        // the next call.
        taken.swap(m_items);
    }
    // Pushed outside the leaf lock: the callback queue has a lock of its own.
    std::size_t sent = 0;
    for (const auto& [client, items] : taken) {
        std::string body;
        for (const std::string& item : items) body += item;
        // A client whose items are all empty strings is neither pushed nor counted.
        if (body.empty()) continue;
        push(ClientMessage("<positions>" + body + "</positions>", kPositionsKind));
        ++sent;
    }
    return sent;
}

// Counts clients, not items: three items of one client give 1.
std::size_t HeldBackPositions::Size() const {
    platform::MutexLock lock(m_mutex);
    return m_items.size();
}

void HeldBackPositions::Clear() {
    platform::MutexLock lock(m_mutex);
    m_items.clear();
}

}  // namespace qxa
