#pragma once
// The texts of the `client` and `union` messages. Every code and account text is
// escaped; no line breaks.
//   <client id="C" remove="false"><market>M</market><currency>CUR</currency>
//   <type>T</type>[<union>U</union>][<forts_acc>F</forts_acc>]</client>
//   <client id="C" remove="true"/>
//   <union id="U" remove="false"/>   <union id="U" remove="true"/>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/ClientRecord.h"

namespace qxa {

inline constexpr uint16_t kClientMessageKind = 4;
inline constexpr uint16_t kUnionMessageKind = 7;

// The failures of a client the tables cannot show.
inline constexpr const char* kWrongClientCurrencyText = "Wrong currency in client callback";
inline constexpr const char* kWrongClientKindText = "Wrong client kind";

// A client added or changed, with its union's code when it has one. The market is
// the reported one (5 as 4); money id 0 gives an empty currency. Throws
// std::runtime_error for a money id of 9 or more and for a kind above 4.
std::string WriteClientXml(const CClient& client, const std::optional<std::string>& unionCode);
std::string ClientRemovedXml(std::string_view clientCode);
std::string UnionXml(std::string_view unionCode, bool remove);

}  // namespace qxa
