#pragma once
// A dispatcher stand-in for the message output: it keeps what is pushed and
// logged, and can fail a chosen push.
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/OutputHost.h"

namespace qxa::test {

class RecordingHost : public IOutputHost {
public:
    void PushCallbackMessage(const ClientMessage& message) override {
        const size_t index = m_pushes++;
        if (index == failPush) throw std::runtime_error("queue refused");
        messages.push_back(message);
    }
    bool IsReady() const override { return ready; }
    bool IsUtcTime() const override { return utcTime; }
    void LogException(std::string_view what, std::string_view context, std::string_view file, uint32_t line) override {
        logged.push_back("Exception: " + std::string(what) + "; err: " + std::string(context) +
                         "; file: " + std::string(file) + ":" + std::to_string(line));
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ClientMessage& m : messages) texts.push_back(m.text);
        return texts;
    }

    std::vector<ClientMessage> messages;
    std::vector<std::string> logged;
    bool ready = false;
    bool utcTime = false;
    size_t failPush = size_t(-1);  // the push (counted from 0) that throws

private:
    size_t m_pushes = 0;
};

template <size_t N>
void SetText(std::array<char, N>& field, const char* text) {
    field.fill(0);
    std::strncpy(field.data(), text, N - 1);
}

}  // namespace qxa::test
