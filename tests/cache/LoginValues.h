#pragma once
// The session values a login leaves, each set to a value of its own, for the
// tests that fill the cache and look at what stays.
#include "cache/stores/SessionValues.h"

namespace cachetest {

inline void FillLoginValues(qxa::CSessionValues& v) {
    v.SetServerMode('m', 0x30);
    v.loginFlag1 = 1;
    v.loginFlag2 = 2;
    v.loginFlag3 = 3;
    v.loginFlag4 = 4;
    v.serverBuild = 77;
    v.serverSysVersion = 619;
    v.serverProtocol = 64;
    v.loginExtValue = 9;
    v.SetServerFlagLetters("ABC");
}

}  // namespace cachetest
