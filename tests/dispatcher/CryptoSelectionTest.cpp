// The crypto provider settings: reading the `csp` element, the login password
// they supply, and the context a login builds from them.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "XmlCommand.h"
#include "common/Log.h"
#include "common/TextBoundary.h"
#include "crypto/CryptoContext.h"
#include "dispatcher/CryptoSelection.h"
#include "dispatcher/SrvDsp.h"
#include "model/ConnectionData.h"
#include "platform/CriticalSection.h"

using namespace qxa;
using dsptest::XmlCommand;

namespace {

struct CspCase {
    const char* name;
    std::string csp;  // the command's children
    bool ok;
    uint32_t kind;  // after the reading
    const char* error;
};

// Rows print as their names in the test list.
void PrintTo(const CspCase& row, std::ostream* os) { *os << row.name; }

class CspReading : public ::testing::TestWithParam<CspCase> {};

TEST_P(CspReading, GivesKindOrText) {
    const CspCase& c = GetParam();
    const XmlCommand cmd = XmlCommand::Command("set_csp", c.csp);
    CCspSettings settings;
    settings.kind = 3;  // every reading starts from empty settings
    std::string error;
    EXPECT_EQ(ParseCsp(cmd.Element(), false, settings, error), c.ok);
    EXPECT_EQ(settings.kind, c.kind);
    EXPECT_EQ(error, c.error);
}

const std::string kMs =
    "<key_path>/keys/</key_path><key_id>123</key_id><password>pw</password>"
    "<server_cert>srv.cer</server_cert>";
const std::string kMpFiles = "<path>/mp</path><key>k.key</key><cert>c.cer</cert><cpcert>ca.cer</cpcert>";
const std::string kStore = "<storage>My</storage><serial>0A1B</serial><server_cert>srv.cer</server_cert>";

INSTANTIATE_TEST_SUITE_P(
    Table, CspReading,
    ::testing::Values(
        CspCase{"NoCspChild", "", true, 0, ""},
        CspCase{"NoType", "<csp/>", false, 0, "You have to specify at least one CSP."},
        CspCase{"None", "<csp type=\"NONE\"/>", true, 0, ""},
        CspCase{"LowerCaseType", "<csp type=\"ms\">" + kMs + "</csp>", false, 0, "Unsupported CSP type."},
        CspCase{"UnknownType", "<csp type=\"GOST\"/>", false, 0, "Unsupported CSP type."},
        CspCase{"Ms", "<csp type=\"MS\">" + kMs + "</csp>", true, 1, ""},
        CspCase{"MsKeyPathFirst", "<csp type=\"MS\"><password>p</password></csp>", false, 0,
                "You have to specify key path."},
        CspCase{"MsKeyId", "<csp type=\"MS\"><key_path>/k/</key_path></csp>", false, 0, "You have to specify key id."},
        CspCase{"MsPassword", "<csp type=\"MS\"><key_path>/k/</key_path><key_id>1</key_id></csp>", false, 0,
                "You have to specify password."},
        CspCase{"MsEmptyElementIsMissing",
                "<csp type=\"MS\"><key_path>/k/</key_path><key_id>1</key_id><password>p</password>"
                "<server_cert></server_cert></csp>",
                false, 0, "You have to specify server certificate."},
        CspCase{"Cp", "<csp type=\"CP\"><container_name>c</container_name><server_cert>s</server_cert></csp>", true, 2,
                ""},
        CspCase{"CpContainer", "<csp type=\"CP\"><server_cert>s</server_cert></csp>", false, 0,
                "You have to specify container name."},
        CspCase{"CpServerCert", "<csp type=\"CP\"><container_name>c</container_name></csp>", false, 0,
                "You have to specify server certificate."},
        CspCase{"Sc", "<csp type=\"SC\"><key_id>1</key_id><server_cert>s</server_cert></csp>", true, 3, ""},
        CspCase{"ScKeyId", "<csp type=\"SC\"><server_cert>s</server_cert></csp>", false, 0,
                "You have to specify key id."},
        CspCase{"Mp", "<csp type=\"MP\">" + kMpFiles + "</csp>", true, 4, ""},
        CspCase{"MpPath", "<csp type=\"MP\"><key>k</key></csp>", false, 0, "You have to specify path."},
        CspCase{"MpKey", "<csp type=\"MP\"><path>p</path></csp>", false, 0, "You have to specify key."},
        CspCase{"MpCert", "<csp type=\"MP\"><path>p</path><key>k</key></csp>", false, 0, "You have to specify cert."},
        CspCase{"MpCpcert", "<csp type=\"MP\"><path>p</path><key>k</key><cert>c</cert></csp>", false, 0,
                "You have to specify cpcert."},
        CspCase{"MpSsl", "<csp type=\"MPSSL\">" + kMpFiles + "<password>p</password></csp>", true, 5, ""},
        CspCase{"MpSslPassword", "<csp type=\"MPSSL\">" + kMpFiles + "</csp>", false, 0,
                "You have to specify password."},
        CspCase{"MpSslPathFirst", "<csp type=\"MPSSL\"><password>p</password></csp>", false, 0,
                "You have to specify path."},
        CspCase{"Cpbb", "<csp type=\"CPBB\">" + kStore + "</csp>", true, 6, ""},
        CspCase{"Cpbb256", "<csp type=\"CPBB_2012_256\">" + kStore + "</csp>", true, 7, ""},
        CspCase{"Cpbb512", "<csp type=\"CPBB_2012_512\">" + kStore + "</csp>", true, 8, ""},
        CspCase{"StoreStorage", "<csp type=\"CPBB\"><serial>1</serial></csp>", false, 0,
                "You have to specify storage."},
        CspCase{"StoreSerial", "<csp type=\"CPBB_2012_256\"><storage>My</storage></csp>", false, 0,
                "You have to specify serial."},
        CspCase{"StoreServerCert", "<csp type=\"CPBB_2012_512\"><storage>My</storage><serial>1</serial></csp>", false,
                0, "You have to specify server certificate."}),
    [](const ::testing::TestParamInfo<CspCase>& row) { return std::string(row.param.name); });

TEST(CspSettings, ReadsEachGroupsTexts) {
    CCspSettings s;
    std::string error;
    ASSERT_TRUE(
        ParseCsp(XmlCommand::Command("set_csp", "<csp type=\"MS\">" + kMs + "</csp>").Element(), false, s, error));
    EXPECT_EQ(s.ms.keyPath, "/keys/");
    EXPECT_EQ(s.ms.keyId, "123");
    EXPECT_EQ(s.ms.password, "pw");
    EXPECT_EQ(s.ms.serverCert, "srv.cer");
    EXPECT_EQ(MsKeyDirectory(s), "/keys/123/");

    ASSERT_TRUE(ParseCsp(
        XmlCommand::Command("set_csp", "<csp type=\"MPSSL\">" + kMpFiles + "<password>sp</password></csp>").Element(),
        false, s, error));
    EXPECT_TRUE(s.ms.keyPath.empty());  // the earlier reading is gone
    EXPECT_EQ(s.ssl.path, "/mp");
    EXPECT_EQ(s.ssl.key, "k.key");
    EXPECT_EQ(s.ssl.cert, "c.cer");
    EXPECT_EQ(s.ssl.cpcert, "ca.cer");
    EXPECT_EQ(s.ssl.password, "sp");
    EXPECT_TRUE(s.mp.path.empty());

    ASSERT_TRUE(
        ParseCsp(XmlCommand::Command("set_csp", "<csp type=\"CPBB\">" + kStore + "</csp>").Element(), false, s, error));
    EXPECT_EQ(s.store.storage, "My");
    EXPECT_EQ(s.store.serial, "0A1B");
    EXPECT_EQ(s.store.serverCert, "srv.cer");
}

TEST(CspSettings, AFailedReadingKeepsWhatCameBeforeTheMissingElement) {
    CCspSettings s;
    std::string error;
    EXPECT_FALSE(ParseCsp(
        XmlCommand::Command("set_csp", "<csp type=\"MS\"><key_path>/k/</key_path><key_id>7</key_id></csp>").Element(),
        false, s, error));
    EXPECT_EQ(s.kind, 0u);
    EXPECT_EQ(s.ms.keyPath, "/k/");
    EXPECT_EQ(s.ms.keyId, "7");
}

TEST(CspSettings, RefusedWhileConnectedAndLeftAsTheyWere) {
    CCspSettings s;
    std::string error;
    ASSERT_TRUE(
        ParseCsp(XmlCommand::Command("set_csp", "<csp type=\"MS\">" + kMs + "</csp>").Element(), false, s, error));
    EXPECT_FALSE(ParseCsp(XmlCommand::Command("set_csp", "<csp type=\"NONE\"/>").Element(), true, s, error));
    EXPECT_EQ(Cp1251ToUtf8(error),
              "Данная операция требует отключения от сервера. Необходимо выполнить команду Disconnect.");
    EXPECT_EQ(s.kind, 1u);
    EXPECT_EQ(s.ms.password, "pw");
}

TEST(CspSettings, LoginPasswordByKind) {
    CCspSettings s;
    s.ms.password = "ms-pass";
    s.ssl.password = "ssl-pass";
    struct Row {
        uint32_t kind;
        bool supplied;
        const char* password;
    };
    for (const Row& row :
         {Row{0, false, ""}, Row{1, true, "ms-pass"}, Row{2, true, "none"}, Row{3, false, ""}, Row{4, false, ""},
          Row{5, true, "ssl-pass"}, Row{6, false, ""}, Row{7, false, ""}, Row{8, false, ""}}) {
        s.kind = row.kind;
        std::string password = "left over";
        EXPECT_EQ(s.GetLoginPassword(password), row.supplied) << row.kind;
        EXPECT_EQ(password, row.password) << row.kind;
    }
}

TEST(CspSettings, ResetEmptiesEveryField) {
    CCspSettings s;
    s.kind = 5;
    s.ms.password = s.ms.keyPath = s.store.serial = s.cp.containerName = s.sc.keyId = "x";
    s.ssl.password = s.ssl.cpcert = s.mp.cert = "y";
    s.Reset();
    EXPECT_EQ(s.kind, 0u);
    for (const std::string* text : {&s.ms.password, &s.ms.keyPath, &s.store.serial, &s.cp.containerName, &s.sc.keyId,
                                    &s.ssl.password, &s.ssl.cpcert, &s.mp.cert})
        EXPECT_TRUE(text->empty());
}

TEST(CryptoContextFactory, KindNoneGivesNoContext) {
    CConnectionData session;
    session.cryptoKind = 4;
    CCspSettings s;
    std::unique_ptr<CCryptoContext> context;
    std::string error = "old";
    EXPECT_TRUE(CreateCryptoContext(session, s, context, error));
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(session.cryptoKind, 0u);
    EXPECT_TRUE(error.empty());

    s.kind = 9;
    session.cryptoKind = 4;
    EXPECT_FALSE(CreateCryptoContext(session, s, context, error));
    EXPECT_EQ(error, "Wrong csp type");
    EXPECT_EQ(session.cryptoKind, 0u);
    EXPECT_EQ(context, nullptr);
}

// Settings that name no key: every kind fails with its provider's own error,
// hands out no context and leaves the session's kind alone. (Kinds 1-3 without
// a key id or container open a verification-only context, which the crypto
// tests cover: kinds 2 and 3 then fail on the missing server certificate.)
TEST(CryptoContextFactory, AProviderThatFailsHandsOutNothing) {
    for (uint32_t kind = 2; kind <= 8; ++kind) {
        CConnectionData session;
        CCspSettings s;
        s.kind = kind;
        std::unique_ptr<CCryptoContext> context;
        std::string error;
        EXPECT_FALSE(CreateCryptoContext(session, s, context, error)) << kind;
        EXPECT_EQ(context, nullptr) << kind;
        // Kind 4's provider is built: without its files it fails reading them.
        const char* expected = kind == 4                ? "cQMyCryptoMsgPro::initMP: iReadFile(CaCert)"
                               : kind == 2 || kind == 3 ? "cQCryptoWin::initSvr: "
                                                        : "cQMyCrypto";
        EXPECT_NE(error.find(expected), std::string::npos) << kind << ": " << error;
        EXPECT_LE(error.size(), 1023u);
        EXPECT_EQ(session.cryptoKind, 0u) << kind;
    }
}

TEST(SetCspCommand, ReadsIntoTheDispatchersSettings) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    std::string error;
    ASSERT_TRUE(dsp.SetCsp(XmlCommand::Command("set_csp",
                                               "<csp type=\"CP\"><container_name>c</container_name>"
                                               "<server_cert>s</server_cert></csp>")
                               .Element(),
                           error));
    {
        platform::CriticalSectionLock lock(dsp.StateMutex());
        EXPECT_EQ(dsp.ConnectionSetup().csp.kind, 2u);
        EXPECT_EQ(dsp.ConnectionSetup().csp.cp.containerName, "c");
    }
    ASSERT_TRUE(dsp.SetCsp(XmlCommand::Command("set_csp", "").Element(), error));
    platform::CriticalSectionLock lock(dsp.StateMutex());
    EXPECT_EQ(dsp.ConnectionSetup().csp.kind, 0u);
}

}  // namespace
