// Memory exhaustion inside an export: every export answers (NULL at worst) and no
// exception crosses it, which in a noexcept function would end the process.
//
// The global allocation functions are replaced for the whole test program, the
// library included; they fail only on a thread that asks for it.
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "Support.h"

namespace {

thread_local bool t_failAllocations = false;

void* Allocate(std::size_t size) {
    if (t_failAllocations) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// Allocations fail on this thread while it lives.
class NoMemory {
public:
    NoMemory() { t_failAllocations = true; }
    ~NoMemory() { t_failAllocations = false; }
    NoMemory(const NoMemory&) = delete;
    NoMemory& operator=(const NoMemory&) = delete;
};

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace e2e;

// The answer is whatever could be given; a NULL answer is allowed.
void Free(char* answer) { FreeMemory(answer); }

TEST(OutOfMemory, ExportsAnswerBeforeInitialisation) {
    TempDir dir;
    const std::string path = dir.str();  // made before the memory runs out
    {
        NoMemory none;
        Free(SendCommand("<command id=\"get_connector_version\"/>"));
        Free(Initialize(path.c_str(), 2));
        Free(InitializeEx("<init log_path=\"/tmp\" log_level=\"2\"/>"));
        Free(SetLogLevel(2));
        Free(SetLogLevel(7));
        Free(UnInitialize());
    }
    // Nothing was left half done: the library initialises and works as usual.
    ASSERT_EQ(Take(Initialize(dir.str().c_str(), 2)), "<null>");
    EXPECT_EQ(Take(SendCommand("<command id=\"ping\"/>")),
              "<result success=\"false\"><message>Unknown command.</message></result>");
    EXPECT_EQ(Take(UnInitialize()), "<null>");
}

TEST(OutOfMemory, ExportsAnswerWhileInitialised) {
    TempDir dir;
    const std::string path = dir.str();
    ASSERT_EQ(Take(Initialize(path.c_str(), 3)), "<null>");
    {
        NoMemory none;
        Free(SendCommand("<command id=\"get_connector_version\"/>"));
        Free(SendCommand("<command id=\"ping\"/>"));
        Free(SendCommand("<commands/>"));
        Free(Initialize(path.c_str(), 2));
        Free(SetLogLevel(2));
    }
    EXPECT_EQ(Take(UnInitialize()), "<null>");
}

}  // namespace
