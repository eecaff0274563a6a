#include "platform/SharedObject.h"

#include <dlfcn.h>
#include <unistd.h>

namespace qxa {

namespace platform {

namespace {

// The directory of the module this code is linked into (the library, or a
// program that links the rooms), empty when it cannot be told.
std::string ModuleDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleDirectory), &info) == 0 || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool SharedObject::Open(const std::string& fileName) {
    Close();
    m_error.clear();
    // A bare name is looked for beside this module first, where the libraries
    // are installed; a loader that intercepts dlopen would not search there.
    std::string path = fileName;
    if (!fileName.empty() && fileName.find('/') == std::string::npos) {
        const std::string directory = ModuleDirectory();
        const std::string beside = directory + "/" + fileName;
        if (!directory.empty() && access(beside.c_str(), R_OK) == 0) path = beside;
    }
    // Each library keeps its own symbols: a second library of the same
    // procedure names must not be bound to the first one's.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : "cannot load";
    }
    return m_handle != nullptr;
}

void* SharedObject::Find(const char* name) const {
    if (!m_handle || !name) return nullptr;
    return dlsym(m_handle, name);
}

void SharedObject::Close() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
}

}  // namespace platform

}  // namespace qxa
