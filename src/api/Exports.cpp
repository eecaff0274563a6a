// The library's exported functions: the only entry points of libqxmlaccessor.so.
#include "qxmlaccessor.h"

#include "api/QXmlAccessDLLApp.h"

using namespace qxa;

extern "C" {

// Null means success; otherwise the result is an error element that the client releases with
// FreeMemory.
char* Initialize(const char* log_path, unsigned int log_level) noexcept {
    return GetApp().Initialize(log_path, log_level);
}

char* InitializeEx(const char* request) noexcept { return GetApp().InitializeEx(request); }

bool SetCallback(QxaCallback callback) noexcept { return GetApp().SetCallback(callback); }

bool SetCallbackEx(QxaCallbackEx callback, void* user_data) noexcept {
    return GetApp().SetCallbackEx(callback, user_data);
}

// Before initialisation this still answers, with an error element. The answer is a heap copy owned
// by the client.
char* SendCommand(const char* command) noexcept { return GetApp().SendCommand(command); }

// A static call, so releasing a buffer does not go through GetApp. It returns true whatever the
// buffer.
bool FreeMemory(char* buffer) noexcept { return CQXmlAccessDLLApp::FreeMemory(buffer); }

char* UnInitialize(void) noexcept { return GetApp().UnInitialize(); }

char* SetLogLevel(unsigned int level) noexcept { return GetApp().SetLogLevel(level); }

int GetServiceInfo(const unsigned char* request, unsigned char** answer) noexcept {
    return GetApp().GetServiceInfo(request, answer);
}

}  // extern "C"
