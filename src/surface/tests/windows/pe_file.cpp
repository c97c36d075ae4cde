/*
 * Reads a PE file whole into memory and follows its headers and directories by file offset,
 * without loading the image. readPeFile checks the headers and builds an Image, the bounds-checked
 * bytes, and a Sections, which turns RVAs into file offsets; readExports and readImports use both
 * to fill one PeFile. Bad offsets and addresses throw, so a caller gets a finished result or none.
 * The import queries then work on that result alone.
 */
#include "pe_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

class Image {
public:
    explicit Image(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) throw std::runtime_error("cannot open " + path);
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    template <typename T>
    T read(size_t offset) const {
        // Subtracting after the first test avoids the wraparound that offset + sizeof(T) could
        // suffer: with 100 bytes, a DWORD reads at 96 and throws at 97.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw std::runtime_error("truncated PE file");
        T value;
        // Copied rather than cast, as a structure may lie at an unaligned offset; T must be
        // trivially copyable.
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }

    std::string text(size_t offset) const {
        std::string result;
        for (;; ++offset) {
            // Through read(), so a name without a terminator throws at the end of the file.
            const char c = read<char>(offset);
            if (c == '\0') return result;
            result += c;
        }
    }

private:
    std::vector<char> bytes_;
};

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class Sections {
public:
    Sections(const Image& image, const IMAGE_NT_HEADERS& nt, size_t sectionTable) {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i)
            list_.push_back(
                image.read<IMAGE_SECTION_HEADER>(sectionTable + i * sizeof(IMAGE_SECTION_HEADER)));
    }

    // The pointer goes into list_ and lasts as long as this object; nullptr when no section covers
    // the address.
    const IMAGE_SECTION_HEADER* holding(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& section : list_) {
            const DWORD size =
                section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData;
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size)
                return &section;
        }
        return nullptr;
    }

    // With VirtualAddress 0x1000 and PointerToRawData 0x400, RVA 0x1234 lies at 0x400 + 0x234 =
    // 0x634. A section can be larger in memory than on disk; an address in that tail has no bytes
    // in the file and throws.
    size_t fileOffset(DWORD rva) const {
        const IMAGE_SECTION_HEADER* section = holding(rva);
        if (section == nullptr || rva - section->VirtualAddress >= section->SizeOfRawData)
            throw std::runtime_error("address outside the file's sections");
        return section->PointerToRawData + (rva - section->VirtualAddress);
    }

private:
    std::vector<IMAGE_SECTION_HEADER> list_;
};

void readExports(const Image& image, const Sections& sections,
                 const IMAGE_DATA_DIRECTORY& directory, PeFile& pe) {
    if (directory.VirtualAddress == 0) return;
    const auto exports =
        image.read<IMAGE_EXPORT_DIRECTORY>(sections.fileOffset(directory.VirtualAddress));
    pe.exportedDllName = image.text(sections.fileOffset(exports.Name));
    pe.ordinalBase = exports.Base;
    pe.addressCount = exports.NumberOfFunctions;

    // Walks the names, so an export by ordinal alone gets no entry and shows only in addressCount.
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        PeExport entry{};
        entry.name = image.text(sections.fileOffset(
            image.read<DWORD>(sections.fileOffset(exports.AddressOfNames) + 4 * i)));
        const WORD index =
            image.read<WORD>(sections.fileOffset(exports.AddressOfNameOrdinals) + 2 * i);
        // The index is a position in the address table, without the base: base 1 and index 2 give
        // ordinal 3.
        entry.ordinal = exports.Base + index;
        if (index >= exports.NumberOfFunctions)
            throw std::runtime_error("export index out of range");
        const DWORD address =
            image.read<DWORD>(sections.fileOffset(exports.AddressOfFunctions) + 4 * index);
        // An address inside the export directory itself points to a forwarder string, not to code
        // or data.
        entry.forwarded = address >= directory.VirtualAddress &&
                          address - directory.VirtualAddress < directory.Size;
        if (const IMAGE_SECTION_HEADER* section = sections.holding(address)) {
            const DWORD flags = section->Characteristics;
            entry.inCode = (flags & IMAGE_SCN_MEM_EXECUTE) != 0;
            entry.inWritableData =
                (flags & IMAGE_SCN_MEM_WRITE) && !(flags & IMAGE_SCN_MEM_EXECUTE);
        }
        pe.exports.push_back(entry);
    }
}

void readImports(const Image& image, const Sections& sections,
                 const IMAGE_DATA_DIRECTORY& directory, PeFile& pe) {
    if (directory.VirtualAddress == 0) return;
    size_t offset = sections.fileOffset(directory.VirtualAddress);
    for (;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const auto descriptor = image.read<IMAGE_IMPORT_DESCRIPTOR>(offset);
        if (descriptor.Name == 0) return;
        const std::string dll = image.text(sections.fileOffset(descriptor.Name));
        pe.importedDlls.push_back(dll);
        // The name table (or, without one, the address table as the file holds it).
        const DWORD names =
            descriptor.OriginalFirstThunk ? descriptor.OriginalFirstThunk : descriptor.FirstThunk;
        // Two descriptors for the same DLL name add to one list; a DLL without functions still
        // gets an empty one.
        std::vector<std::string>& functions = pe.importedFunctions[dll];
        for (size_t entry = sections.fileOffset(names);; entry += sizeof(IMAGE_THUNK_DATA)) {
            const auto thunk = image.read<IMAGE_THUNK_DATA>(entry);
            if (thunk.u1.AddressOfData == 0) break;
            // The flag is the thunk's top bit, so it must be tested before the value is used as an
            // RVA.
            if (IMAGE_SNAP_BY_ORDINAL(thunk.u1.Ordinal))
                functions.push_back("#" + std::to_string(IMAGE_ORDINAL(thunk.u1.Ordinal)));
            else  // IMAGE_IMPORT_BY_NAME: a 2-byte hint, then the name
                functions.push_back(image.text(
                    sections.fileOffset(static_cast<DWORD>(thunk.u1.AddressOfData)) + 2));
        }
    }
}

}  // namespace

PeFile readPeFile(const std::string& path) {
    const Image image(path);
    const auto dos = image.read<IMAGE_DOS_HEADER>(0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) throw std::runtime_error("no DOS header");
    const auto nt = image.read<IMAGE_NT_HEADERS>(dos.e_lfanew);
    // Headers and thunks are laid out differently for 32 and 64 bits, and the structures used here
    // have this process's layout, so the other kind would be misread from here on.
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
        throw std::runtime_error("not a PE image of this process's kind");
    // The section table follows the optional header at the size the file states, which need not be
    // the structure's.
    const size_t sectionTable = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                                nt.FileHeader.SizeOfOptionalHeader;
    const Sections sections(image, nt, sectionTable);

    PeFile pe;
    pe.machine = nt.FileHeader.Machine;
    pe.characteristics = nt.FileHeader.Characteristics;
    // A directory past the file's own count comes back as zeros, which the code below takes for
    // absent.
    const auto directory = [&nt](int entry) {
        return entry < static_cast<int>(nt.OptionalHeader.NumberOfRvaAndSizes)
                   ? nt.OptionalHeader.DataDirectory[entry]
                   : IMAGE_DATA_DIRECTORY{};
    };
    readExports(image, sections, directory(IMAGE_DIRECTORY_ENTRY_EXPORT), pe);
    readImports(image, sections, directory(IMAGE_DIRECTORY_ENTRY_IMPORT), pe);
    pe.hasDelayImports = directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).VirtualAddress != 0;
    return pe;
}

std::string besideThisTest(const std::string& name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    const std::string exe(path, length);
    return exe.substr(0, exe.find_last_of('\\') + 1) + name;
}

std::vector<std::string> importedDllNames(const PeFile& pe) {
    std::vector<std::string> names;
    for (const std::string& dll : pe.importedDlls) names.push_back(upper(dll));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> importsFrom(const PeFile& pe, const std::string& dll) {
    // The keys keep the file's spelling, so a plain map lookup would be case-sensitive.
    for (const auto& [name, functions] : pe.importedFunctions)
        if (upper(name) == upper(dll)) return functions;
    return {};
}
