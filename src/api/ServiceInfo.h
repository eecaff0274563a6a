#pragma once
// GetServiceInfo's work with its clock and its memory given: the tick of this call
// and the tick of the previous one (updated here), and the callback queue (null when
// there is no dispatcher: its figures answer "N/A").
#include <atomic>
#include <cstdint>

namespace qxa {

class CallbackQueue;

int AnswerServiceInfo(const unsigned char* request, unsigned char** answer, uint32_t nowTick,
                      std::atomic<uint32_t>& previousTick, CallbackQueue* queue) noexcept;

}  // namespace qxa
