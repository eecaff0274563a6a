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
    EXPECT_EQ(dsp.SessionRecord().certClient, &dsp.CertRequests());
    EXPECT_EQ(dsp.CertRequests().GetCode(), 0u);
}
