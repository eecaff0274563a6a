#pragma once
// What an automation host copies out of the cache: the client list, one
// client, a client's or a union's orders, stop orders and trades, and the
// instruments of a risk template. Nothing is sent to the server.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cache/events/ClientOrderRecords.h"
#include "cache/events/ClientTradeRecords.h"
#include "model/ClientRecord.h"
#include "risk/RiskTemplate.h"

namespace qxa {

class CTSClient;

namespace automation {

// Session and snapshot: the number of clients, -1 when the gate is closed.
int32_t GetClientInfoList(CTSClient& session, std::vector<CClientInfoShort>& out);
// Session and snapshot: 0 with the client of the code; -2005 with text 8
// ("szClient") for an unknown code; -2000 when the gate is closed.
int32_t GetClientInfo(CTSClient& session, const char* client, CClientInfo& out, std::string& error);

// What the web getters select: a security and board by their codes (both
// empty: every security; a board code alone: that board), a client, or a
// union with `unionMode`, and the three state flags.
struct CWebSelection {
    const char* secCode = "";
    const char* secBoard = "";
    const char* client = "";
    bool unionMode = false;
    uint16_t active = 1;
    uint16_t third = 1;
    uint16_t closed = 1;
};
// The selection last listed, kept by the caller: a different one starts the
// caller's counter and output afresh.
struct CWebKey {
    uint32_t id = 0;
    uint16_t secId = 0;
    std::array<uint16_t, 3> flags{};
    uint8_t unionMode = 0;
    bool used = false;

    friend bool operator==(const CWebKey&, const CWebKey&) = default;
};
// Session and reference data: 0; -2005 for a parameter refused (`error` says
// which); -2000 when the gate is closed or the cache cannot list the records.
int32_t GetWebOrders(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                     std::vector<CWebOrder>& out, std::string& error);
int32_t GetWebStops(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                    std::vector<CWebStop>& out, std::string& error);
// The counter is the position in the trade list to list from.
int32_t GetWebTrades(CTSClient& session, const CWebSelection& selection, CWebKey& key, int32_t& counter,
                     std::vector<tagCWebTrade>& out, std::string& error);

// One instrument of a risk template that has base coefficients.
struct CTemplateInstrument {
    uint32_t marketBit = 0;          // of the security's market and kind; 0 when it is not held
    std::array<char, 26> secCode{};  // "?????" when the security is not held
    double longTotal = 0;            // long + Rlong, each when present
    double shortTotal = 0;           // short + Rshort, each when present
};
struct CTemplateInstrumentList {
    uint8_t templateId = 0;
    std::vector<CTemplateInstrument> entries;  // in security id order
};
// No gate: 0 with the template's id and one entry per instrument with base
// coefficients; -2005 for a template the session does not hold.
int32_t GetTemplateInstruments(CTSClient& session, uint8_t templateId, CTemplateInstrumentList& out);

}  // namespace automation

}  // namespace qxa
