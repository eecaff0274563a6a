#pragma once
// Waits on a condition with a deadline instead of sleeping a fixed time. The deadline
// is only reached by a fault, so it leaves room for a loaded machine.
#include <chrono>
#include <thread>

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds deadline = std::chrono::milliseconds(30000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
