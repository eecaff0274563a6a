#pragma once
// A module's imports as the dynamic linker bound them: every slot of its
// relocations that holds the address of a function another module supplies,
// walked read-only. A slot is never written here: a library has no business
// changing what its host calls.
#include <cstddef>
#include <cstdint>

namespace qxa {

namespace platform::peTool {

inline constexpr uint32_t kImports = 1;
inline constexpr uint32_t kDelayImports = 2;  // none on this platform: lazy binding has no table of its own

class MatcherIAT {
public:
    virtual ~MatcherIAT() = default;
    // kind 1 (an import); the module that supplies the function ("" when the
    // slot is not bound yet); the function's name; the slot. True stops the walk.
    virtual bool Match(int kind, const char* module, uintptr_t function, void** entry) = 0;
};

// Walks the imports of the loaded module of that file name (its last path part),
// or of the main executable for null. The number of slots visited; -1 when no
// such module is loaded.
int32_t EnumImports(MatcherIAT& matcher, uint32_t flags, const char* moduleName);

// The slot of the module (or the main executable) that holds the address now and
// belongs to the module named (compared without case; null for any), or null.
void** FindImportByAddress(const char* moduleName, const void* address, const char* supplier, uint32_t flags);
void** FindExeImportByAddress(const void* address, const char* supplier, uint32_t flags);
// The slot of a function by its name.
void** FindImportByName(const char* moduleName, const char* name, const char* supplier, uint32_t flags);
void** FindExeImportByName(const char* name, const char* supplier, uint32_t flags);

// Refuses: a slot is not rewritten. Always false.
bool PatchImportEntry(void** slot, const void* value);

// The main executable's load address plus an offset, and a base plus an offset.
uintptr_t ExeRvaToPointer(uintptr_t offset);
inline uintptr_t AddRva(uintptr_t base, uintptr_t offset) { return base + offset; }

}  // namespace platform::peTool

// The one matcher: by the supplier's name (null: any), then by the slot's current
// address, else by the function's name.
class IAT_matcher final : public platform::peTool::MatcherIAT {
public:
    IAT_matcher(const char* supplier, const char* function, const void* address)
        : m_supplier(supplier), m_function(function), m_address(address) {}
    bool Match(int kind, const char* module, uintptr_t function, void** entry) override;
    void** Found() const { return m_found; }

private:
    const char* m_supplier;
    const char* m_function;
    const void* m_address;
    void** m_found = nullptr;
};

}  // namespace qxa
