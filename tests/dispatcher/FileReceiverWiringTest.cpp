// The dispatcher's file receiver: made with the session record as its owner,
// and the record pointed at it and at the trade client by the initialisation.
#include <gtest/gtest.h>

#include "common/Log.h"
#include "dispatcher/SrvDsp.h"

using namespace qxa;

TEST(FileReceiverWiring, InitPointsTheSessionRecordAtTheReceiverAndTheClient) {
    xclog::Logger logger;
    CSrvDsp dsp{logger};
    CConnectionData& record = dsp.SessionRecord();
    EXPECT_EQ(record.certClient, nullptr);
    EXPECT_NE(record.tsClient, nullptr);  // the trade client names itself
    ASSERT_TRUE(dsp.Init());
    ASSERT_NE(record.downloader, nullptr);
    CDownloader& downloader = *record.downloader;
    EXPECT_TRUE(downloader.IsIdle());
    // No folder is configured: every kind but the key-registration answers is refused.
    downloader.SetIncoming("update.bin", 10, 0);
    EXPECT_FALSE(downloader.Open(CDownloader::kReceiving, 1));
}
