/*
 * Values one client's portfolio under the session's shared lock and turns each outcome into a
 * result code. The short overload hands ValuePortfolioMct to the long one, which checks for an
 * abort, then the client, then runs the valuation. A valuation that returns false only refuses the
 * request; one that throws is logged and also leads to the session's failure handling.
 */
#include "tradeclient/portfolio/PortfolioMct.h"

#include <optional>

#include "common/ErrorTexts.h"
#include "common/Log.h"
#include "risk/PortfolioMctValuation.h"
#include "tradeclient/session/TSClient.h"
#include "tradeclient/transactions/TransactionOps.h"

namespace qxa {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

int32_t CalcPortfolioMCT(CTSClient& session, std::string_view securityList, const std::string& clientCode,
                         std::string* error, std::unique_ptr<CPortfolioMct>& result) {
    return CalcPortfolioMCT(session, securityList, clientCode, error, result, &ValuePortfolioMct);
}

int32_t CalcPortfolioMCT(CTSClient& session, std::string_view securityList, const std::string& clientCode,
                         std::string* error, std::unique_ptr<CPortfolioMct>& result,
                         const PortfolioMctValuation& valuation) {
    // Emptied before the first check, so an early return cannot leave the record of a previous
    // call behind.
    result.reset();
    {
        CReadGuard guard(session.GetLock());
        if (session.Owner().abortEvent.IsSet()) {
            SetError(error, ClientResultText(kTsResultAborted));
            return kTsResultAborted;
        }
        // Kept as a value of its own because the valuation uses it in a second, separate Read.
        const std::optional<CClient> client =
            session.GetCache().Read([&](const CacheStores& s) { return s.clients.FindClientByCode(clientCode); });
        if (!client || client->m_kind != kClientKindMct) {
            SetError(error, ErrorCodeText(8, "szClient"));
            return kTsResultBadArgument;
        }
        try {
            std::string text;
            // The record is built aside and moved to the caller only on success, so a refusal or
            // an exception leaves the result empty.
            std::unique_ptr<CPortfolioMct> made;
            const bool ok = session.GetCache().Read([&](const CacheStores& s) {
                return valuation(s, session.Templates(), *client, clientCode, securityList, text, made);
            });
            if (!ok) {
                SetError(error, std::move(text));
                return kTsResultBadArgument;
            }
            result = std::move(made);
            return kTsResultOk;
        } catch (const std::exception& e) {
            // No return here: control has to leave the block first, which ends the guard.
            XCLOG(xclog::error) << "CalcPortfolioMCT: " << e.what();
        } catch (...) {
            XCLOG(xclog::error) << "CalcPortfolioMCT: unknown exception";
        }
    }
    // Only now, with the shared hold given back: the failure handling logs out,
    // which takes the lock exclusively.
    session.OnRequestFailure();
    return kTsResultError;
}

}  // namespace qxa
