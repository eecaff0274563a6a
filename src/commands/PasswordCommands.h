#pragma once
// change_pass: the trader's new password, checked here first (lengths, the
// forbidden ';', a real change and, when the server asks for them, its rules)
// and then sent to the server. Neither password is logged: the registry masks
// both attributes before the command is written to the log.
#include <cstdint>
#include <functional>
#include <string>

#include <tinyxml.h>

#include "tradeclient/session/PasswordChange.h"

namespace qxa {

class CommandContext;

// Whether `text` meets the server's password rules; always while the rules
// switch is not 1.
bool CheckPasswordRules(const std::string& text, uint8_t rulesSwitch);

// Sends the record and answers the server's status (PasswordChange.h).
using PasswordChanger = std::function<int32_t(ChangePwdRecord& record)>;

// The command's work: true with the output untouched when the server took the
// new password, else false with the reason (empty when the server gave none).
// Both password attributes of the command are wiped once read.
bool ChangePass(TiXmlElement& command, uint8_t rulesSwitch, const PasswordChanger& change, std::string& output);

bool ChangePassCommand(CommandContext& context, TiXmlElement& command, std::string& output);

}  // namespace qxa
