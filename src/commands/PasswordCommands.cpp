#include "commands/PasswordCommands.h"

#include <algorithm>
#include <cstring>

#include "common/RWLock.h"
#include "dispatcher/CommandContext.h"
#include "tradeclient/session/TSClient.h"

namespace qxa {

namespace {

constexpr const char* kNoOld = "You have to specify old password";
constexpr const char* kNoNew = "You have to specify new password";
constexpr const char* kTooLong = "Password cannot be longer than 20 characters.";
constexpr const char* kForbidden = "Forbiden character: ';'";
constexpr const char* kSame = "The same passwords specified";
constexpr const char* kRules =
    "Specified password doesn't satisfy sequrity requirements:\n"
    "1. password lenght must not be shorter then 6 symbols;\n"
    "2. password should contain at least one english letter;\n"
    "3. password should contain at least one digit;\n"
    "4. password should contain at least one special character (\\/=+-_*?:%#! and so on);\n"
    "5. adjacent symbols should differ.";
constexpr const char* kWrongOld = "Wrong oldpass specified.";
// Nothing reached the server: saying so spares the client a password it would
// take for changed.
constexpr const char* kNotSent = "The request was not sent to the server.";
// The exchange broke off after the request left: the trader must not take the
// old password for the one that holds.
constexpr const char* kFateUnknown =
    "The exchange broke off after the request was sent: the server may have taken the new password; if the old one "
    "is refused at the next connect, connect with the new one.";
constexpr std::size_t kRulesLeast = 6;

// The classes of the C locale, on bytes: bytes above 127 are in none.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsPunctuation(unsigned char c) { return c > ' ' && c < 127 && !IsLetter(c) && !IsDigit(c); }

void CopyField(const std::string& text, std::array<char, kPasswordFieldSize>& field) {
    std::copy_n(text.data(), std::min(text.size(), field.size()), field.begin());
}

// The parsed command keeps no password once it is copied: the document is freed later, unwiped.
void WipePasswordAttributes(TiXmlElement& command) {
    for (TiXmlAttribute* a = command.FirstAttribute(); a; a = a->Next()) {
        // The value belongs to the attribute, which is not const: it may be written in place.
        if (a->NameTStr() == "oldpass" || a->NameTStr() == "newpass") WipeText(const_cast<std::string&>(a->ValueStr()));
    }
}

}  // namespace

bool CheckPasswordRules(const std::string& text, uint8_t rulesSwitch) {
    if (rulesSwitch != 1) return true;
    if (text.size() < kRulesLeast) return false;
    bool letter = false, digit = false, punctuation = false;
    for (std::size_t i = text.size(); i-- > 0;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size() && text[i] == text[i + 1]) return false;
        letter = letter || IsLetter(c);
        digit = digit || IsDigit(c);
        punctuation = punctuation || IsPunctuation(c);
    }
    return letter && digit && punctuation;
}

bool ChangePass(TiXmlElement& command, uint8_t rulesSwitch, const PasswordChanger& change, std::string& output) {
    const char* oldAttribute = command.Attribute("oldpass");
    const char* newAttribute = command.Attribute("newpass");
    const bool hasOld = oldAttribute != nullptr;
    const bool hasNew = newAttribute != nullptr;
    std::string oldPass = hasOld ? oldAttribute : "";
    std::string newPass = hasNew ? newAttribute : "";
    WipePasswordAttributes(command);
    const char* refusal = nullptr;
    if (!hasOld) {
        refusal = kNoOld;
    } else if (!hasNew) {
        refusal = kNoNew;
    } else if (oldPass.empty()) {
        refusal = kNoOld;
    } else if (oldPass.size() > kPasswordFieldSize || newPass.size() > kPasswordFieldSize) {
        refusal = kTooLong;
    } else if (newPass.empty()) {
        refusal = kNoNew;
    } else if (newPass.find(';') != std::string::npos) {
        refusal = kForbidden;
    } else if (newPass == oldPass) {
        refusal = kSame;
    } else if (!CheckPasswordRules(newPass, rulesSwitch)) {
        refusal = kRules;
    }
    if (refusal) {
        WipeText(oldPass);
        WipeText(newPass);
        output = refusal;
        return false;
    }
    ChangePwdRecord record;
    CopyField(oldPass, record.szOldPWD);
    CopyField(newPass, record.szNewPWD);
    WipeText(oldPass);
    WipeText(newPass);
    const int32_t result = change(record);
    if (result == kChangePwdChanged) return true;
    if (result == kChangePwdWrongOld) {
        output = kWrongOld;
    } else if (result == kChangePwdNotSent) {
        output = kNotSent;
    } else if (result == kChangePwdUnknown) {
        output = kFateUnknown;
    } else {
        output = record.resultText;
    }
    return false;
}

bool ChangePassCommand(CommandContext& context, TiXmlElement& command, std::string& output) {
    CTSClient& client = context.TradeClient();
    // The whole change is one exchange: no poll comes between the checks and it.
    CWriteGuard guard(client.GetLock());
    return ChangePass(
        command, context.PasswordRulesSwitch(),
        [&client](ChangePwdRecord& record) { return ChangePassword(client, record); }, output);
}

}  // namespace qxa
