// The dispatcher holds one certificate-request client, and its initialisation
// points the session record at it.
#include <gtest/gtest.h>

#include "common/Log.h"
#include "crypto/CertRQClient.h"
#include "dispatcher/SrvDsp.h"

using namespace qxa;

TEST(DispatcherCertRequests, InitPointsTheSessionRecordAtTheClient) {
    xclog::Logger logger;
    CSrvDsp dsp(logger);
    EXPECT_EQ(dsp.SessionRecord().certClient, nullptr);
    ASSERT_TRUE(dsp.Init());
    const auto* client = dynamic_cast<QCRYPTO::CCertRQClient*>(dsp.SessionRecord().certClient);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetCode(), 0u);
}
