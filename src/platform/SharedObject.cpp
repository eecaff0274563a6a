#include "platform/SharedObject.h"

#include <dlfcn.h>

namespace qxa {

namespace platform {

bool SharedObject::Open(const std::string& fileName) {
    Close();
    m_error.clear();
    // Each library keeps its own symbols: a second library of the same
    // procedure names must not be bound to the first one's.
    m_handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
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
