#pragma once
// A shared object loaded by file name at run time and its procedures found by
// name (the outside crypto libraries). The object stays loaded until Close or
// the destructor.
#include <string>

namespace qxa {

namespace platform {

class SharedObject {
public:
    SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    ~SharedObject() { Close(); }

    // Loads the file (a name without "/" is taken from beside the module this
    // code is in when it is there, else searched for as the system's loader
    // does); false when it cannot be loaded. Closes what was open before.
    bool Open(const std::string& fileName);
    // The address of a procedure, or null when the object has none of that name.
    void* Find(const char* name) const;
    bool IsOpen() const { return m_handle != nullptr; }
    void Close();
    // Why the last Open failed, for a log line.
    const std::string& LastError() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

}  // namespace platform

}  // namespace qxa
