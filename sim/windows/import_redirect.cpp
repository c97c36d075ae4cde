/*
 * Redirects a loaded module's imports by overwriting slots of its import address table in memory.
 * redirectImports takes the redirects one at a time: findImport walks the PE headers to the slot
 * of the named function, and overwrite stores the replacement there. Calls through a slot reach
 * the replacement from then on, while an address the module fetched earlier stays as it was.
 */
#include "import_redirect.h"

#include <cstring>

namespace {

template <typename T>
T* at(HMODULE module, DWORD rva) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + rva);
}

// The address table entry of dll!function, or null.
IMAGE_THUNK_DATA* findImport(HMODULE module, const char* dll, const char* function) {
    const auto* dos = at<IMAGE_DOS_HEADER>(module, 0);
    const auto* nt = at<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) return nullptr;

    for (auto* descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (_stricmp(at<char>(module, descriptor->Name), dll) != 0) continue;
        // The name table says what each slot of the address table imports.
        if (descriptor->OriginalFirstThunk == 0) return nullptr;
        auto* names = at<IMAGE_THUNK_DATA>(module, descriptor->OriginalFirstThunk);
        auto* slots = at<IMAGE_THUNK_DATA>(module, descriptor->FirstThunk);
        // The two tables run in parallel, so the slot at the position of a matching name is its
        // address.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                at<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(names->u1.AddressOfData));
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return slots;
        }
    }
    return nullptr;
}

bool overwrite(IMAGE_THUNK_DATA* slot, const void* replacement) {
    DWORD oldProtection = 0;
    // The table may be read-only once the module is loaded.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtection)) return false;
    slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
    // The old protection goes back on; the call needs a place for the previous value even though
    // it isn't used.
    VirtualProtect(slot, sizeof *slot, oldProtection, &oldProtection);
    return true;
}

}  // namespace

std::vector<std::string> redirectImports(HMODULE module,
                                         const std::vector<ImportRedirect>& redirects) {
    // A redirect that fails doesn't stop the others, and those already made stay.
    std::vector<std::string> missing;
    for (const ImportRedirect& redirect : redirects) {
        IMAGE_THUNK_DATA* slot = findImport(module, redirect.dll, redirect.function);
        if (slot == nullptr || !overwrite(slot, redirect.replacement))
            missing.push_back(std::string(redirect.dll) + "!" + redirect.function);
    }
    return missing;
}
