// A host program built as Microsoft's compiler builds one (clang-cl for the
// *-pc-windows-msvc targets), linked through an import library made from the
// shipped BrelDravo.def. No C runtime: it declares the few system calls it
// makes and has its own entry point.
//
// Uses every kind of export the way such a host does: the constructor's and
// the copy assignment's results, fnBrelDravo, the DATA export nBrelDravo,
// and the 19 Dravo_ functions as __cdecl imports. Prints one line per check
// ("ok NAME" or "FAILED NAME: ..."); the exit code is the number of failed
// checks.
//
//   host.exe [--attach] [--board]
//     --attach  load BrelDravoSimAttach.dll (beside the exe) and put the
//               simulated board behind the loaded BrelDravo.dll
//     --board   a board is present (implied by --attach); without it the
//               host expects none, as on a PC without the board
#include "BrelDravo.h"
#include "stale_result_call.h"

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) const char* __stdcall GetCommandLineA(void);
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
}

// Placement new, as <new> would declare it.
inline void* operator new(decltype(sizeof 0), void* where) noexcept { return where; }

namespace {

const unsigned long kStdOutput = static_cast<unsigned long>(-11);
int failures = 0;

void write(const char* text) {
    unsigned long length = 0;
    while (text[length] != 0) ++length;
    unsigned long written = 0;
    WriteFile(GetStdHandle(kStdOutput), text, length, &written, nullptr);
}

void writeHex(unsigned long long value) {
    char digits[19] = "0x";
    int count = 1;
    for (unsigned long long rest = value >> 4; rest != 0; rest >>= 4) ++count;
    for (int i = count - 1; i >= 0; --i, value >>= 4)
        digits[2 + i] = "0123456789abcdef"[value & 15];
    digits[2 + count] = 0;
    write(digits);
}

void check(const char* name, bool passed) {
    write(passed ? "ok " : "FAILED ");
    write(name);
    write("\n");
    if (!passed) ++failures;
}

void checkValue(const char* name, unsigned long long got, unsigned long long expected) {
    if (got == expected) return check(name, true);
    write("FAILED ");
    write(name);
    write(": got ");
    writeHex(got);
    write(", expected ");
    writeHex(expected);
    write("\n");
    ++failures;
}

bool sameBytes(const void* a, const void* b, int size) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    for (int i = 0; i < size; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// A word of the command line, after the program's name.
bool hasArgument(const char* wanted) {
    const char* line = GetCommandLineA();
    bool quoted = false;
    while (*line != 0 && (quoted || *line != ' ')) quoted ^= *line++ == '"';
    while (*line != 0) {
        while (*line == ' ') ++line;
        const char* word = line;
        while (*line != 0 && *line != ' ') ++line;
        const char* w = wanted;
        const char* p = word;
        while (p < line && *w != 0 && *p == *w) ++p, ++w;
        if (p == line && *w == 0 && line != word) return true;
    }
    return false;
}

// As a host writes them; clang compiles each to a jump to the import, so
// what comes back is what the export leaves in the result register.
__declspec(noinline) void* constructAt(void* where) { return new (where) CBrelDravo; }

__declspec(noinline) CBrelDravo* assign(CBrelDravo* to, const CBrelDravo* from) {
    return &(*to = *from);
}

// A class derived from the exported one: its constructor calls the
// exported constructor for its base.
struct DerivedBoard : CBrelDravo {
    DerivedBoard() : answer(fnBrelDravo()) {}
    int answer;
};

void checkClassFunctionVariable() {
    alignas(8) unsigned char storage[8] = {0};
    void* constructed = callWithStaleResult(&constructAt, storage);
    checkValue("constructor returns this", reinterpret_cast<unsigned long long>(constructed),
               reinterpret_cast<unsigned long long>(static_cast<void*>(storage)));

    CBrelDravo left;
    CBrelDravo right;
    checkValue("copy assignment returns the left-hand object",
               reinterpret_cast<unsigned long long>(assign(&left, &right)),
               reinterpret_cast<unsigned long long>(&left));

    checkValue("fnBrelDravo returns 42", static_cast<unsigned long long>(fnBrelDravo()), 42);

    DerivedBoard derived;
    checkValue("class derived from CBrelDravo constructed",
               static_cast<unsigned long long>(derived.answer), 42);

    void* dll = GetModuleHandleA("BrelDravo.dll");
    int* exported = static_cast<int*>(GetProcAddress(dll, "?nBrelDravo@@3HA"));
    check("nBrelDravo imports the exported variable", exported == &nBrelDravo);
    checkValue("nBrelDravo reads 0 at load", static_cast<unsigned long long>(nBrelDravo), 0);
    nBrelDravo = 1234;
    checkValue("nBrelDravo keeps what the host writes",
               exported ? static_cast<unsigned long long>(*exported) : 0, 1234);
}

// With a board: every transfer lands, and reads give back what was written.
void checkOnBoard() {
    checkValue("Dravo_SetI2CDeviceAddress", Dravo_SetI2CDeviceAddress(0x1A0, 3), 0);
    checkValue("Dravo_OpenUsbDevice", Dravo_OpenUsbDevice(), 0);
    checkValue("Dravo_SetI2CHWAddress", Dravo_SetI2CHWAddress(), 0);

    const unsigned char bytes[3] = {0x11, 0x22, 0x33};
    unsigned char readBytes[3] = {0, 0, 0};
    checkValue("Dravo_WriteI2C", Dravo_WriteI2C(0x10, 3, bytes), 0);
    checkValue("Dravo_ReadI2C", Dravo_ReadI2C(0x10, 3, readBytes), 0);
    check("Dravo_ReadI2C reads what Dravo_WriteI2C wrote", sameBytes(bytes, readBytes, 3));

    const unsigned short words[2] = {0x1234, 0xBEEF};
    unsigned short readWords[2] = {0, 0};
    checkValue("Dravo_WriteI2CWord", Dravo_WriteI2CWord(0x20, 2, words), 0);
    checkValue("Dravo_ReadI2CWord", Dravo_ReadI2CWord(0x20, 2, readWords), 0);
    check("Dravo_ReadI2CWord reads what Dravo_WriteI2CWord wrote", sameBytes(words, readWords, 4));

    checkValue("Dravo_WritePort", Dravo_WritePort(5, 0xA5), 0);
    checkValue("Dravo_ReadPort", static_cast<unsigned long long>(Dravo_ReadPort(5)), 0xA5);

    checkValue("Dravo_Write_Word_ToBuffer at 0", Dravo_Write_Word_ToBuffer(0, 0x0044), 0);
    checkValue("Dravo_Write_Word_ToBuffer at 1", Dravo_Write_Word_ToBuffer(1, 0x0055), 0);
    // Buffer words 0 and 1 into registers 0x40 and 0x41.
    checkValue("Dravo_Write_I2C_FromBuffer", Dravo_Write_I2C_FromBuffer(0x40, 2), 0);
    checkValue("Dravo_ReadI2C of registers 0x40 and 0x41", Dravo_ReadI2C(0x40, 2, readBytes), 0);
    check("Dravo_Write_I2C_FromBuffer moved the buffer into the registers",
          readBytes[0] == 0x44 && readBytes[1] == 0x55);
    // Registers 0x10 to 0x12 into buffer words 0 to 2.
    checkValue("Dravo_Read_I2C_ToBuffer", Dravo_Read_I2C_ToBuffer(0x10, 3), 0);
    unsigned short buffer[3] = {0, 0, 0};
    checkValue("Dravo_Read_Word_FromBuffer", Dravo_Read_Word_FromBuffer(0, 3, buffer), 0);
    check("Dravo_Read_I2C_ToBuffer moved the registers into the buffer",
          buffer[0] == 0x11 && buffer[1] == 0x22 && buffer[2] == 0x33);

    // Data 0xABCD into SPI register 0x123.
    checkValue("Dravo_Write_SPI_DWORD", Dravo_Write_SPI_DWORD(0xABCD1230u), 0);
    checkValue("Dravo_Read_SPI_DWORD", static_cast<unsigned int>(Dravo_Read_SPI_DWORD(0x123)),
               0xABCD);

    // The board's class has an interface, so nothing is installed.
    checkValue("Dravo_Install", Dravo_Install("C:\\BrelDravoHost"), 0);
    checkValue("Dravo_CloseUsbDevice", Dravo_CloseUsbDevice(), 0);
    checkValue("Dravo_CloseUsbDevice after the close", Dravo_CloseUsbDevice(), 1);
}

// Without a board: the open fails and so does every transfer.
void checkWithoutBoard() {
    checkValue("Dravo_SetI2CDeviceAddress", Dravo_SetI2CDeviceAddress(0x1A0, 3), 0);
    const int opened = Dravo_OpenUsbDevice();
    write("\n");  // the library's failure line has no line end
    checkValue("Dravo_OpenUsbDevice", opened, 1);
    unsigned char bytes[2] = {1, 2};
    unsigned short words[2] = {1, 2};
    checkValue("Dravo_SetI2CHWAddress", Dravo_SetI2CHWAddress(), 1);
    checkValue("Dravo_WriteI2C", Dravo_WriteI2C(0x10, 2, bytes), 1);
    checkValue("Dravo_ReadI2C", Dravo_ReadI2C(0x10, 2, bytes), 1);
    checkValue("Dravo_WriteI2CWord", Dravo_WriteI2CWord(0x10, 2, words), 1);
    checkValue("Dravo_ReadI2CWord", Dravo_ReadI2CWord(0x10, 2, words), 1);
    checkValue("Dravo_WritePort", Dravo_WritePort(5, 0xA5), 1);
    checkValue("Dravo_ReadPort", static_cast<unsigned int>(Dravo_ReadPort(5)), 0xFFFFFFFFu);
    checkValue("Dravo_Write_Word_ToBuffer", Dravo_Write_Word_ToBuffer(0, 1), 1);
    checkValue("Dravo_Read_Word_FromBuffer", Dravo_Read_Word_FromBuffer(0, 2, words), 1);
    checkValue("Dravo_Write_I2C_FromBuffer", Dravo_Write_I2C_FromBuffer(0x40, 2), 1);
    checkValue("Dravo_Read_I2C_ToBuffer", Dravo_Read_I2C_ToBuffer(0x10, 3), 1);
    checkValue("Dravo_Write_SPI_DWORD", Dravo_Write_SPI_DWORD(0xABCD1230u), 1);
    checkValue("Dravo_Read_SPI_DWORD", static_cast<unsigned int>(Dravo_Read_SPI_DWORD(0x123)), 1);
    // No interface of the class is known, so it tries to install; a failed
    // installation still ends the scan: 0.
    checkValue("Dravo_Install", Dravo_Install("C:\\BrelDravoHost"), 0);
    checkValue("Dravo_CloseUsbDevice", Dravo_CloseUsbDevice(), 1);
}

// Fail without the INF files, board or not (a box tells the user).
void checkInstallsWithoutInfFiles() {
    checkValue("Dravo_ForceInstall", Dravo_ForceInstall("C:\\BrelDravoHost"), 1);
    checkValue("Dravo_Install_brel_driver", Dravo_Install_brel_driver("C:\\BrelDravoHost"), 1);
}

bool attachSimulatedBoard() {
    void* attach = LoadLibraryA("BrelDravoSimAttach.dll");
    if (attach == nullptr) {
        write("FAILED loading BrelDravoSimAttach.dll: error ");
        writeHex(GetLastError());
        write("\n");
        return false;
    }
    auto attachBoard =
        reinterpret_cast<int(__cdecl*)(void)>(GetProcAddress(attach, "BrelDravoSim_attach"));
    if (attachBoard == nullptr || attachBoard() != 0) {
        write("FAILED putting the simulated board behind BrelDravo.dll\n");
        return false;
    }
    return true;
}

}  // namespace

extern "C" void hostMain() {
    const bool attach = hasArgument("--attach");
    const bool board = attach || hasArgument("--board");
    if (attach && !attachSimulatedBoard()) ExitProcess(100);

    checkClassFunctionVariable();
    if (board)
        checkOnBoard();
    else
        checkWithoutBoard();
    checkInstallsWithoutInfFiles();

    write(failures == 0 ? "all checks passed\n" : "some checks FAILED\n");
    ExitProcess(static_cast<unsigned int>(failures));
}
