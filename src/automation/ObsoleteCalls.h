#pragma once
// Two calls the automation interface keeps for old hosts: they do nothing and
// say the request is obsolete.
#include <cstdint>
#include <string>

namespace qxa::automation {

// -2015 with its text, whatever the arguments.
int32_t ObsoleteCall1(int32_t first, int32_t second, int32_t third, bool flag, std::string& error);
int32_t ObsoleteCall2(int32_t first, int32_t second, int32_t third, bool flag, std::string& error);

}  // namespace qxa::automation
