/*
 * Covers the helpers that describe a machine and time its work. Version texts, address lists and
 * adapter values are made from fixed input and compared exactly, while the queries of the running
 * host can be checked only for limits and shape. The last test drives a timer that keeps one
 * record for each thread and a common total.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <algorithm>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/HostInfo.h"

using namespace qxa;

TEST(HostInfo, VersionTexts) {
    struct Case {
        uint32_t platform, major, minor, type;
        // An empty service text leaves two spaces before the bracket. For platform 1 it is not
        // printed but picks the edition: " C" gives OSR2 and " A" gives SE.
        const char* service;
        // Only the low 16 bits are shown: 0x1234ABCD prints as 43981, which is 0xABCD.
        uint32_t build;
        const char* text;
    } cases[] = {
        {2, 6, 1, 1, "Service Pack 1", 7601, "MS Win7 Service Pack 1 (Bld 7601) "},
        {2, 6, 2, 3, "", 9200, "WinSrv 2012  (Bld 9200) "},
        {2, 11, 0, 1, "", 0x1234ABCD, "OS 11.0.1  (Bld 43981) "},
        {2, 10, 0, 1, "", 19045, "Windows 10  (Bld 19045) "},
        {2, 10, 0, 2, "", 17763, "WinSrv 2016  (Bld 17763) "},
        {2, 6, 0, 1, "SP2", 6002, "MS Vista SP2 (Bld 6002) "},
        {2, 5, 1, 1, "Service Pack 3", 2600, "MS WinXP Service Pack 3 (Bld 2600) "},
        {2, 4, 0, 1, "Service Pack 6", 1381, "MS WinNT ver. 4.0 Service Pack 6 (Bld 1381) "},
        {1, 4, 0, 0, " C", 0, "MS Win95 OSR2 "},
        {1, 4, 10, 0, " A", 0, "MS Win98 SE "},
        {1, 4, 90, 0, "", 0, "MS WinMe "},
        {0, 3, 1, 0, "", 0, "MS Win32s "},
        {3, 1, 0, 0, "", 0, "Platform 3 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsVersionText(c.platform, c.major, c.minor, c.type, c.service, c.build), c.text) << c.text;
}

TEST(HostInfo, AddressesAndAdapter) {
    // Filled with nines, so that a zero found later must have been written by the call.
    uint32_t a[5] = {9, 9, 9, 9, 9};
    const std::vector<uint32_t> six = {1, 2, 3, 4, 5, 6};
    // The last place is kept for a closing zero: five places take four of the six addresses, and
    // two places take one.
    EXPECT_EQ(StoreHostAddresses(six, a, 5), 4u);
    EXPECT_EQ(a[3], 4u);
    EXPECT_EQ(a[4], 0u);
    uint32_t small[2] = {9, 9};
    EXPECT_EQ(StoreHostAddresses(six, small, 2), 1u);
    EXPECT_EQ(small[1], 0u);
    EXPECT_EQ(StoreHostAddresses({}, a, 5), 0u);
    EXPECT_EQ(a[0], 0u);

    EXPECT_EQ(AdapterAddressValue({}), 0u);
    // The all-zero adapter is passed over, and the next one is read with its first byte highest.
    EXPECT_EQ(AdapterAddressValue({{0, 0, 0, 0, 0, 0}, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}}), 0x1A2B3C4D5EULL);
    // Sixty-four bits hold eight bytes, so the last two of the ten are left out.
    EXPECT_EQ(AdapterAddressValue({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}), 0x0102030405060708ULL);
}

TEST(HostInfo, ThisHost) {
    std::string computer = "x", user = "x", os = "x";
    uint32_t addrs[5];
    // No element starts as zero, so the loop below finds an end only if the call wrote one.
    std::memset(addrs, 0xFF, sizeof addrs);
    uint64_t mac = 1;
    EXPECT_EQ(GetHostInfo(computer, user, os, addrs, 5, mac), 1);
    EXPECT_LE(computer.size(), kComputerNameMax);
    EXPECT_LE(user.size(), kUserNameMax);
    EXPECT_FALSE(os.empty());
    bool ended = false;
    for (uint32_t v : addrs) {
        if (v == 0) {
            ended = true;
            break;
        }
        // The first part of the address is in the low byte, so any 127.x.x.x address would show
        // here.
        EXPECT_NE(v & 0xFF, 127u);  // loopback is not the host's address
    }
    EXPECT_TRUE(ended);

    MemoryFigures f;
    MemoryInfo(f);
    EXPECT_GT(f.totalRam, 0u);
    EXPECT_GT(f.usedRamPrivate, 0u);
    EXPECT_LE(f.usedRam, f.totalRam);
    const std::string text = MemoryInfoText(f);
    EXPECT_EQ(text.rfind("RAM used private:...............", std::string::npos), text.find("RAM used private:"));
    EXPECT_EQ(text.back() != '\n', true);
    // Five line breaks and none at the end make six lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);

    std::string dir;
    ModuleDirectory(dir);
    EXPECT_EQ(dir.back(), '/');
    char buf[512];
    EXPECT_TRUE(SystemErrorText(2, buf));
    EXPECT_GT(std::strlen(buf), 0u);
    EXPECT_FALSE(SystemErrorText(99999, buf));
}

TEST(HostInfo, ProfilingTimer) {
    ProfilingTimer t;
    // Nothing is running, so the result is 0, and with false no sample is kept: the total below
    // counts two samples for three Stop calls.
    EXPECT_EQ(t.Stop(false), 0);
    t.Start(true, "work");
    t.Start(true, "other");  // running: neither restarted nor renamed
    const int64_t e = t.Stop(true);
    EXPECT_GT(e, 0);
    EXPECT_EQ(t.Stop(true), 0);  // not running: a zero sample for the total only
    const auto& r = t.Records();
    // One record belongs to this thread, under its thread id, and the other, under key 0, is the
    // total.
    ASSERT_EQ(r.size(), 2u);
    const auto& mine = r.at(uint32_t(gettid()));
    EXPECT_EQ(mine.name, "work");
    EXPECT_EQ(mine.samples, 1u);
    EXPECT_EQ(mine.shortest, e);
    EXPECT_EQ(r.at(0).samples, 2u);
    // The second sample added zero, so the total is still the one measured time.
    EXPECT_EQ(r.at(0).total, uint64_t(e));
    t.Clear();
    EXPECT_TRUE(t.Records().empty());
}
