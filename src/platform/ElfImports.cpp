#include "platform/ElfImports.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <strings.h>

#include <cstring>

namespace qxa {

namespace platform::peTool {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr uint32_t kGlobDat = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr uint32_t kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr uint32_t kGlobDat = R_AARCH64_GLOB_DAT;
#else
constexpr uint32_t kJumpSlot = 0xFFFFFFFF;
constexpr uint32_t kGlobDat = 0xFFFFFFFF;
#endif

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

struct Module {
    const char* wanted = nullptr;
    bool found = false;
    ElfW(Addr) base = 0;
    const ElfW(Phdr) * headers = nullptr;
    ElfW(Half) count = 0;
};

int FindModule(dl_phdr_info* info, size_t, void* data) {
    auto& m = *static_cast<Module*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    // The first entry is the main executable, whose name is empty.
    const bool match = m.wanted ? std::strcmp(BaseName(name), m.wanted) == 0 : true;
    if (!match) return 0;
    m.found = true;
    m.base = info->dlpi_addr;
    m.headers = info->dlpi_phdr;
    m.count = info->dlpi_phnum;
    return 1;
}

// The dynamic linker turns most addresses of the dynamic section into load
// addresses; one it left as an offset is one below the base.
uintptr_t Address(ElfW(Addr) base, ElfW(Addr) value) { return value < base ? base + value : value; }

struct Walk {
    MatcherIAT& matcher;
    int32_t visited = 0;
    bool stopped = false;
};

void WalkRelocations(Walk& walk, ElfW(Addr) base, const ElfW(Rela) * relocations, size_t size,
                     const ElfW(Sym) * symbols, const char* strings) {
    if (!relocations || !symbols || !strings) return;
    const size_t n = size / sizeof(ElfW(Rela));
    for (size_t i = 0; i < n && !walk.stopped; ++i) {
        const ElfW(Rela)& r = relocations[i];
        const uint32_t type = static_cast<uint32_t>(ELF64_R_TYPE(r.r_info));
        const uint32_t index = static_cast<uint32_t>(ELF64_R_SYM(r.r_info));
        if ((type != kJumpSlot && type != kGlobDat) || index == 0) continue;
        void** slot = reinterpret_cast<void**>(base + r.r_offset);
        const char* name = strings + symbols[index].st_name;
        Dl_info where{};
        const char* supplier = (*slot && dladdr(*slot, &where) && where.dli_fname) ? BaseName(where.dli_fname) : "";
        ++walk.visited;
        if (walk.matcher.Match(1, supplier, reinterpret_cast<uintptr_t>(name), slot)) walk.stopped = true;
    }
}

}  // namespace

int32_t EnumImports(MatcherIAT& matcher, uint32_t flags, const char* moduleName) {
    Module m;
    m.wanted = moduleName;
    dl_iterate_phdr(&FindModule, &m);
    if (!m.found) return -1;
    Walk walk{matcher};
    if (!(flags & kImports)) return 0;
    for (ElfW(Half) i = 0; i < m.count && !walk.stopped; ++i) {
        if (m.headers[i].p_type != PT_DYNAMIC) continue;
        const auto* dyn = reinterpret_cast<const ElfW(Dyn)*>(m.base + m.headers[i].p_vaddr);
        const ElfW(Sym)* symbols = nullptr;
        const char* strings = nullptr;
        const ElfW(Rela)* plt = nullptr;
        size_t pltSize = 0;
        const ElfW(Rela)* rela = nullptr;
        size_t relaSize = 0;
        for (; dyn->d_tag != DT_NULL; ++dyn) {
            switch (dyn->d_tag) {
                case DT_SYMTAB: symbols = reinterpret_cast<const ElfW(Sym)*>(Address(m.base, dyn->d_un.d_ptr)); break;
                case DT_STRTAB: strings = reinterpret_cast<const char*>(Address(m.base, dyn->d_un.d_ptr)); break;
                case DT_JMPREL: plt = reinterpret_cast<const ElfW(Rela)*>(Address(m.base, dyn->d_un.d_ptr)); break;
                case DT_PLTRELSZ: pltSize = dyn->d_un.d_val; break;
                case DT_RELA: rela = reinterpret_cast<const ElfW(Rela)*>(Address(m.base, dyn->d_un.d_ptr)); break;
                case DT_RELASZ: relaSize = dyn->d_un.d_val; break;
                default: break;
            }
        }
        WalkRelocations(walk, m.base, plt, pltSize, symbols, strings);
        WalkRelocations(walk, m.base, rela, relaSize, symbols, strings);
    }
    return walk.visited;
}

void** FindImportByAddress(const char* moduleName, const void* address, const char* supplier, uint32_t flags) {
    IAT_matcher matcher(supplier, nullptr, address);
    EnumImports(matcher, flags, moduleName);
    return matcher.Found();
}

void** FindExeImportByAddress(const void* address, const char* supplier, uint32_t flags) {
    return FindImportByAddress(nullptr, address, supplier, flags);
}

void** FindImportByName(const char* moduleName, const char* name, const char* supplier, uint32_t flags) {
    IAT_matcher matcher(supplier, name, nullptr);
    EnumImports(matcher, flags, moduleName);
    return matcher.Found();
}

void** FindExeImportByName(const char* name, const char* supplier, uint32_t flags) {
    return FindImportByName(nullptr, name, supplier, flags);
}

bool PatchImportEntry(void**, const void*) { return false; }

uintptr_t ExeRvaToPointer(uintptr_t offset) {
    static const uintptr_t base = [] {
        Module m;
        dl_iterate_phdr(&FindModule, &m);
        return static_cast<uintptr_t>(m.base);
    }();
    return base + offset;
}

}  // namespace platform::peTool

bool IAT_matcher::Match(int, const char* module, uintptr_t function, void** entry) {
    if (m_supplier && strcasecmp(m_supplier, module ? module : "") != 0) return false;
    bool matched = false;
    if (m_address)
        matched = entry && *entry == m_address;
    else if (m_function && function)
        matched = std::strcmp(reinterpret_cast<const char*>(function), m_function) == 0;
    if (matched) m_found = entry;
    return matched;
}

}  // namespace qxa
