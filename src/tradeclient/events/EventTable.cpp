/*
 * Joins two lists, one with the name and framing of each assigned code and one with its reader,
 * into a table of 256 entries indexed by the event code. The table is built at the first lookup
 * and only read afterwards. The event loop takes an entry to decide whether the code is assigned,
 * who opens its size block and which function decodes it. A new event with a reader therefore
 * needs a row in both lists, and its framing must match what that reader expects to find at the
 * cursor.
 */
#include "tradeclient/events/EventTable.h"

#include <array>

#include "tradeclient/events/BookEvents.h"
#include "tradeclient/events/CategoryEvents.h"
#include "tradeclient/events/ClientEvents.h"
#include "tradeclient/events/FileEvents.h"
#include "tradeclient/events/MarketTradeEvents.h"
#include "tradeclient/events/MessageEvent.h"
#include "tradeclient/events/MultilegEvents.h"
#include "tradeclient/events/NegotiatedEvents.h"
#include "tradeclient/events/NewsEvents.h"
#include "tradeclient/events/OrderEvents.h"
#include "tradeclient/events/PositionChangeEvents.h"
#include "tradeclient/events/PositionEvents.h"
#include "tradeclient/events/ReferenceEvents.h"
#include "tradeclient/events/ResultEvents.h"
#include "tradeclient/events/SecInitEvent.h"
#include "tradeclient/events/SecurityAttributeEvents.h"
#include "tradeclient/events/SessionEvents.h"
#include "tradeclient/events/StatisticsEvents.h"
#include "tradeclient/events/StopEvents.h"
#include "tradeclient/events/SysParamsEvent.h"
#include "tradeclient/events/TickEvent.h"
#include "tradeclient/events/TradeEvents.h"
#include "tradeclient/events/UploadEvent.h"
#include "tradeclient/events/UsTradeEvents.h"
#include "tradeclient/events/VenueEvents.h"
#include "tradeclient/records/SecurityReader.h"

namespace qxa {

namespace {

// An assigned code. One without a row counts as unknown: the loop steps over it inside a wrapper's
// block and otherwise ends the poll with an error.
struct Row {
    uint8_t code;
    // Written to the log when the loop cannot read the event's size; it may be empty and plays no
    // part in choosing the reader.
    const char* name;
    EventFraming framing;
};

// No size precedes the fields. Outside a wrapper the reader has to consume exactly its event,
// because the loop takes the next byte as the following event's code.
constexpr EventFraming N = EventFraming::None;
// The loop opens the block with a size of width 2 before it calls the reader, so the reader must
// not read a size itself.
constexpr EventFraming S = EventFraming::LoopSize;
// The loop leaves the size, of width 1 here and 2 below, to the registered reader. It opens the
// block itself only to step over such an event when there is no reader.
constexpr EventFraming O1 = EventFraming::OwnSize1;
constexpr EventFraming O2 = EventFraming::OwnSize2;
// The cursor stands at the security id, which the reader takes before the attribute.
constexpr EventFraming I = EventFraming::SecurityId;

// One row per assigned code, three to a line.
// clang-format off
constexpr Row kRows[] = {
    {1, "R_MSG", N},           {2, "R_CLN_NEW", S},          {3, "R_ORD_NEW", S},
    {4, "R_TRD", S},           {5, "", N},                   {6, "STATLINE", N},
    {7, "BOOK", N},            {8, "R_ALLTRADE", S},         {9, "ReadHistory", N},
    {10, "R_SEC_RATE", I},     {11, "R_SEC_ZALOG", I},       {12, "R_SEC_OBLIG", I},
    {13, "R_SEC_ONOFF", I},    {14, "R_SEC_MKT_PERMIT", I},  {15, "R_RES", N},
    {16, "R_ORD_MODIFY", S},   {17, "", N},                  {18, "UpdateClient", N},
    {19, "DelClient", N},      {20, "", N},                  {21, "", N},
    {22, "R_SUPERVISOR", N},   {23, "R_PIPESTATUS", N},      {24, "R_OVERNIGHT", N},
    {25, "R_PWD_RESULT", N},   {26, "ReadOneRPSOrder", N},   {27, "UpdateRPSOrder", N},
    {32, "R_UPLOAD", N},       {40, "R_SEC_NEW", S},         {46, "USTRADE_NEW", N},
    {47, "UpdateUSTrade", N},  {48, "REPORT_NEW", N},        {49, "UpdateReport", N},
    {50, "R_DEPO_CHANGE", N},  {51, "R_MONEY_CHANGE", N},    {52, "R_BOARD", N},
    {53, "R_NEWS", N},         {54, "R_NEWS_UPLOAD", N},     {56, "R_SEC_RESIDENT", I},
    {57, "R_OPT_EXPIRATION", N}, {58, "R_ORD_RENEW", S},     {59, "R_CLIENT_ASSET", S},
    {60, "ReadClientBelongs", N}, {61, "R_DATE", N},         {62, "", N},
    {66, "R_CURRENCY_RATE", N}, {67, "R_SEC_DEFSETTLECODE", I}, {69, "ReadOper", N},
    {78, "R_GO", I},           {79, "R_DELAY", N},           {84, "R_STOP", S},
    {86, "R_SEC_VERIFY", N},   {87, "R_SEC_INIT", N},        {88, "ReadOneOTC", N},
    {89, "UpdateOTC", N},      {90, "TICK", N},              {91, "R_SYSPARAMS", N},
    {92, "AmBOOK", N},         {93, "R_VENUE", N},           {94, "R_SEC_PARAM", S},
    {95, "R_WRAPPER", EventFraming::Wrapper}, {97, "ReadFile", N}, {98, "ReadMarCat", N},
    {99, "", N},               {101, "ClearBook", O1},       {102, "R_DOUBLELEG", S},
    {103, "ReadUnicat", N},    {104, "ReadUnion", N},        {105, "ReadURTUpdate", N},
    {107, "R_FORTS_SESSION", N}, {108, "ReadInitPos", N},    {109, "ReadFortsValues", O1},
    {110, "R_EDP_RATE", N},    {111, "R_FAMILY", N},         {112, "R_END_OF_FAMILIES", N},
    {113, "R_END_OF_FAMILY", N}, {116, "R_ROUTING_SCHEME", N}, {117, "R_ORD_MULTILEG_NEW", O2},
    {118, "R_ORD_MULTILEG_MODIFY", O2}, {119, "R_TRD_MULTILEG", O2},
};
// clang-format on

struct ReaderRow {
    // Needs a row in kRows too: the loop tests whether a code is assigned before it looks at the
    // reader, so a reader alone would never run.
    uint8_t code;
    // One function may serve several codes, as ReadSecAttribute does for 10 to 14, 56, 67 and 78;
    // the context it is called with carries the code, which tells them apart.
    EventReader reader;
};

// The events that have their reader, one row each.
// clang-format off
constexpr ReaderRow kReaders[] = {
    {1, ReadServerMessage},
    {2, ReadClientEvent},
    {3, ReadOneOrder},
    {4, ReadOneTrade},
    {6, ReadOneStatLine},
    {7, ReadOneBook},
    {8, ReadAllTrade},
    {9, ReadHistory},
    {10, ReadSecAttribute},
    {11, ReadSecAttribute},
    {12, ReadSecAttribute},
    {13, ReadSecAttribute},
    {14, ReadSecAttribute},
    {15, ReadRejected},
    {16, UpdateOrder},
    {18, UpdateClient},
    {19, DelClient},
    {22, ReadSupervisor},
    {23, ReadPipeStatus},
    {24, ReadOvernight},
    {25, ReadPasswordResult},
    {26, ReadOneRPSOrder},
    {27, UpdateRPSOrder},
    {32, ReadUpload},
    {40, ReadSecNewEvent},
    {46, ReadOneUSTrade},
    {47, UpdateUSTrade},
    {48, ReadOneReport},
    {49, UpdateReport},
    {50, ReadDepoChange},
    {51, ReadMoneyChange},
    {52, ReadBoardEvent},
    {53, ReadNews},
    {54, ReadNewsUpload},
    {56, ReadSecAttribute},
    {57, ReadOptionExpiration},
    {58, ReReadOneOrder},
    {59, ReadClientAsset},
    {60, ReadClientBelongs},
    {61, ReadServerDate},
    {66, ReadCurrencyRate},
    {67, ReadSecAttribute},
    {69, ReadOper},
    {78, ReadSecAttribute},
    {79, ReadServerDelay},
    {84, ReadOneStop},
    {86, ReadSecInitEvent},
    {87, ReadSecInitEvent},
    {88, ReadOneOTC},
    {89, UpdateOTC},
    {90, ReadTicks},
    {91, ReadSysParams},
    {92, ReadOneBookAmer},
    {93, ReadVenue},
    {94, ReadSecParam},
    {97, ReadFile},
    {98, ReadMarCat},
    {101, ReadClearBook},
    {102, ReadDoubleleg},
    {103, ReadUnicat},
    {104, ReadUnion},
    {105, ReadURTUpdate},
    {107, ReadFortsSession},
    {108, ReadInitPos},
    {109, ReadFortsValues},
    {110, ReadEdpRate},
    {111, ReadFamily},
    {112, ReadEndOfFamilies},
    {113, ReadEndOfFamily},
    {116, ReadRoutingScheme},
    {117, ReadMultilegOrder},
    {118, UpdateMultilegOrder},
    {119, ReadMultilegTrade},
};
// clang-format on

std::array<EventInfo, 256> BuildTable() {
    std::array<EventInfo, 256> table{};
    // Gives unassigned codes an empty name and no framing, so a lookup yields a usable entry for
    // any code.
    for (EventInfo& info : table) info = EventInfo{"", EventFraming::None, false};
    // Replaces the whole entry, reader included, so this pass has to run before the next one. If a
    // code had two rows, the later would win.
    for (const Row& row : kRows) table[row.code] = EventInfo{row.name, row.framing, true};
    // Sets the reader alone and keeps name and framing. Code 101 ends up as ClearBook with a size
    // of width 1 and ReadClearBook. Codes without a reader row, such as 5 or 95, keep an empty
    // reader; the loop deals with those itself.
    for (const ReaderRow& row : kReaders) table[row.code].reader = row.reader;
    return table;
}

}  // namespace

const EventInfo& EventInfoOf(uint8_t code) {
    // A local static is initialised once, even when several threads make the first call, and lives
    // to the end of the program, so callers may keep the reference.
    static const std::array<EventInfo, 256> kTable = BuildTable();
    // No range check is needed, as a uint8_t runs from 0 to 255 and the table has 256 entries.
    return kTable[code];
}

}  // namespace qxa
