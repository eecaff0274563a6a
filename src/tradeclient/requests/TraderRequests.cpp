#include "tradeclient/requests/TraderRequests.h"

#include <array>
#include <stdexcept>

#include "cache/queries/AccountTexts.h"
#include "cache/stores/TSCache.h"
#include "crypto/Sha1.h"
#include "tradeclient/events/ClientEvents.h"
#include "tradeclient/requests/ParameterText.h"
#include "tradeclient/session/RequestExchange.h"
#include "tradeclient/transactions/TransactionOps.h"
#include "transport/SocketStream.h"

namespace qxa {

namespace {

// An empty reply is read like a cut one: its result byte is missing.
constexpr RequestRule kTraderRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
// The security requests' reply may be empty: no text.
constexpr RequestRule kSecInitRule{kGateSession | kGateSnapshot, OnRequestError::EndSession, 0};
constexpr uint32_t kClientListEnd = 4294967295u;

bool ReadText(CSocketStream& s, uint32_t n, std::string& out) {
    std::string buffer(n + 1, '\0');
    if (!s.ReadString(n, buffer.data())) return false;
    out.assign(buffer.c_str());
    return true;
}

// The 20 password bytes and their 8 bytes, untraced; the derived key is wiped.
bool WritePassword(CSocketStream& s, const CTraderPassword& p) {
    std::array<uint8_t, 32> key{};
    const uint8_t* bytes = p.bytes.data();
    if (p.isText) {
        crypto::PasswordKey(p.text.c_str(), key.data());
        bytes = key.data();
    }
    const bool written = s.WriteBytes(20, bytes, false) && s.WriteBytes(8, p.extra.data(), false);
    WipeBytes(key.data(), key.size());
    return written;
}

}  // namespace

std::optional<CValidateTrader> ValidateTraderRequest(CTSClient& session, const CValidateTrader& request,
                                                     std::string& error) {
    CWriteGuard guard(session.GetLock());
    if (session.Owner().abortEvent.IsSet()) return std::nullopt;
    RunExchange(
        session, kTraderRule, RQ_VALIDATE_TRADER, "RQ_VALIDATE_TRADER", "RQ_VALIDATE_TRADER send failed",
        [&](CSocketStream& s) {
            return s.WriteString(12, request.trader.data()) && WritePassword(s, request.password);
        },
        Trace::Without);
    CSocketStream& s = session.Stream();
    CValidateTrader out;
    out.trader = request.trader;
    NeedReply(session, s.ReadByte(out.result) && ReadText(s, 256, out.text), "RQ_VALIDATE_TRADER incorrect buffer",
              Trace::Without);
    if (out.result == 0) {
        int32_t days = 0;
        NeedReply(
            session,
            s.ReadPacked32(days) && s.ReadByte(out.bytes[0]) && s.ReadByte(out.bytes[1]) && s.ReadByte(out.bytes[2]),
            "RQ_VALIDATE_TRADER incorrect buffer 2 ", Trace::Without);
        out.seconds = static_cast<uint32_t>(days) * 86400u;
    } else if (!out.text.empty()) {
        error = out.text;
    }
    return out;
}

int32_t ChangeTraderPwdRequest(CTSClient& session, CChangeTraderPwd& record) {
    CWriteGuard guard(session.GetLock());
    if (session.Owner().abortEvent.IsSet()) return -1;
    RunExchange(
        session, kTraderRule, RQ_CHANGE_TRADER_PWD, "RQ_CHANGE_TRADER_PWD", "RQ_CHANGE_TRADER_PWD send failed",
        [&](CSocketStream& s) {
            return s.WriteString(12, record.trader.data()) && WritePassword(s, record.oldPassword) &&
                   WritePassword(s, record.newPassword);
        },
        Trace::Without);
    // Sent: the passwords are no longer needed.
    record.oldPassword.Wipe();
    record.newPassword.Wipe();
    CSocketStream& s = session.Stream();
    uint8_t result = 0;
    NeedReply(session, s.ReadByte(result), "RQ_CHANGE_TRADER_PWD incorrect buffer", Trace::Without);
    if (result == 2)
        NeedReply(session, ReadText(s, 65520, record.answer), "RQ_CHANGE_TRADER_PWD incorrect buffer 2",
                  Trace::Without);
    return result;
}

uint32_t ClientListRequest(CTSClient& session, CClientListRequest& record) {
    CWriteGuard guard(session.GetLock());
    if (session.Owner().abortEvent.IsSet()) return 0;
    CTSCache& cache = session.GetCache();
    const bool full = !cache.Read([](const CacheStores& s) { return s.session.IsServerModeM(); });
    std::vector<uint32_t> ids;
    uint8_t result = 0;
    std::string text;
    // The page runs inside UntilListEnd, on the lock the caller holds.
    UntilListEnd(session, "RQ_CLIENT_LIST", [&]() QXA_NO_THREAD_SAFETY_ANALYSIS {
        const int32_t after = ids.empty() ? -1 : static_cast<int32_t>(ids.back());
        RunExchange(session, kTraderRule, RQ_CLIENT_LIST, "RQ_CLIENT_LIST", "RQ_CLIENT_LIST send failed",
                    [&](CSocketStream& s) {
                        return s.WriteString(12, record.badge.data()) && s.WriteByte(full ? 1 : 0) &&
                               s.WritePacked32(after);
                    });
        CSocketStream& s = session.Stream();
        NeedReply(session, s.ReadByte(result) && ReadText(s, 256, text), "RQ_CLIENT_LIST incorrect buffer");
        ListPage page;
        if (result != 0) {
            page.complete = true;
            return page;
        }
        const size_t before = ids.size();
        for (;;) {
            if (full) {
                uint16_t length = 0;
                if (!s.PeekWord(length)) break;
                NeedReply(session, s.OpenBlock(false, 2), "RQ_CLIENT_LIST incorrect buffer");
                if (length == 0) {
                    NeedReply(session, s.CloseBlock(), "RQ_CLIENT_LIST Next failed");
                    page.complete = true;
                    break;
                }
                // A client record that breaks off is refused like the reply around it.
                try {
                    ids.push_back(ReadClient(s, cache, nullptr, nullptr));
                } catch (const std::runtime_error& e) {
                    FailExchange(session, e.what(), Trace::With);
                }
                NeedReply(session, s.CloseBlock(), "RQ_CLIENT_LIST Next failed");
            } else {
                uint32_t id = 0;
                if (!s.Read(id)) break;
                if (id == kClientListEnd) {
                    page.complete = true;
                    break;
                }
                ids.push_back(id);
            }
        }
        page.fresh = ids.size() - before;
        return page;
    });
    if (result == 1) {
        record.error = ParameterErrorText(kTextUnknownParameter, "szBadge");
        return 0;
    }
    if (result != 0) {
        record.error = text.empty() ? std::string(ClientResultText(kTsResultError)) : text;
        return 0;
    }
    record.clients = cache.Read([&](const CacheStores& s) {
        std::vector<CClientInfo> out;
        for (const uint32_t id : ids)
            if (const CClient* client = s.clients.Find(id)) out.push_back(CopyToClientInfo(s, *client));
        return out;
    });
    return 1;
}

std::optional<CSecInitRecord> SecInitVerifyRequest(CTSClient& session, const CSecInitRecord& request, uint32_t owner) {
    CWriteGuard guard(session.GetLock());
    if (session.Owner().abortEvent.IsSet()) return std::nullopt;
    const bool init = request.requestKind == RQ_SEC_INIT;
    CSecInitRecord record(nullptr, owner);
    record.kindChar = request.kindChar;
    record.code1 = request.code1;
    record.code2 = request.code2;
    record.requestKind = init ? RQ_SEC_INIT : RQ_SEC_VERIFY;
    const char* name = init ? "RQ_SEC_INIT" : "RQ_SEC_VERIFY";
    const int32_t result =
        RunExchange(session, kSecInitRule, record.requestKind, name,
                    init ? "RQ_SEC_INIT send failed" : "RQ_SEC_VERIFY send failed", [&](CSocketStream& s) {
                        return s.WriteByte(static_cast<uint8_t>(record.kindChar)) &&
                               s.WriteString(12, record.code1.data()) && s.WriteString(20, record.code2.data());
                    });
    if (result != 0)
        NeedReply(session, session.Stream().ReadString(512, record.longText.data()),
                  init ? "RQ_SEC_INIT invalid buffer" : "RQ_SEC_VERIFY invalid buffer");
    session.GetCache().Write([&](CacheStores& s) { return s.securities.PutSecInitRecord(record, owner); });
    return record;
}

}  // namespace qxa
