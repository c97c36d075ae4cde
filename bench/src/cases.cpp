/*
 * Runs each transfer in two ways, through the library's export and as bare DeviceIoControl
 * exchanges, so that the difference is the library's own overhead. A caller first gets a board
 * from openQuietBoard, passes its handle to runBaseline, and ends with closeBoard; runLibrary
 * relies on the board the library itself holds open. Both ways share the static data buffers, so
 * the cases are not meant to run in parallel. For the open case, prepareOpen lays out the
 * simulated interfaces and runOpen then searches them.
 */
#include "cases.h"

#include <cstdint>
#include <vector>

#include "BrelDravo.h"
#include "sim/protocol.h"
#include "sim/simulator.h"

namespace {

using namespace protocol;

// Read-back lengths as constants, so that the baseline looks nothing up.
constexpr DWORD kReadByteReadBack = readBackLength(VR_I2C_READ_BYTE);
constexpr DWORD kWriteByteReadBack = readBackLength(VR_I2C_WRITE_BYTE);
constexpr DWORD kWordSetupReadBack = readBackLength(VR_I2C_WORD_SETUP);
constexpr DWORD kReadWordReadBack = readBackLength(VR_I2C_READ_WORD);
constexpr DWORD kBufferReadBack = readBackLength(VR_BUFFER_READ_WORD);
constexpr int kFirstRegister = 0x10;
constexpr uint16_t kAddressWord = 0xA003;  // after an open, with the load device address

#pragma pack(push, 1)
// Six bytes as sent: request at 0, value at 2, index at 4, the 16-bit fields in the machine's byte
// order.
struct Record {
    uint8_t request;
    uint8_t reserved;
    uint16_t value;
    uint16_t index;
};
#pragma pack(pop)

// Sized for the largest entry of kItemCounts. Nothing checks the count against it, so a larger
// entry needs both arrays enlarged.
unsigned char bytes[4096];
unsigned short words[4096];

// One exchange as the export makes it.
inline bool exchange(HANDLE board, uint8_t request, uint16_t value, uint16_t index, uint8_t* inBuf,
                     DWORD readBack) {
    // Only success is reported; the byte count is not looked at. readBack must not exceed the
    // caller's inBuf, 8 bytes in runBaseline.
    Record record = {request, 0, value, index};
    DWORD nBytesRead = 0;
    return DeviceIoControl(board, IOCTL_VENDOR_REQUEST, &record, sizeof record, inBuf, readBack,
                           &nBytesRead, nullptr) != 0;
}

}  // namespace

// These strings become part of the benchmark names, the summary's keys and the callgrind labels.
const char* exportName(Transfer transfer) {
    switch (transfer) {
    case Transfer::ReadI2C: return "Dravo_ReadI2C";
    case Transfer::WriteI2C: return "Dravo_WriteI2C";
    case Transfer::ReadI2CWord: return "Dravo_ReadI2CWord";
    case Transfer::ReadWordFromBuffer: return "Dravo_Read_Word_FromBuffer";
    }
    return "?";
}

HANDLE openQuietBoard() {
    // The library lets go of its board before the simulator is reset under it.
    Dravo_CloseUsbDevice();
    sim::reset();
    sim::setRecording(true);  // for the open's handle; records are off by default
    Dravo_OpenUsbDevice();
    // The export doesn't return the handle, so it is taken from the last recorded CreateFileA
    // call, the one that ended the search.
    const HANDLE board = sim::createFileCalls().back().result;
    // Off again before any measuring, so that exchanges are not recorded in the timed loops.
    sim::setRecording(false);
    return board;
}

void closeBoard() { Dravo_CloseUsbDevice(); }

bool runLibrary(Transfer transfer, int items) {
    switch (transfer) {
    case Transfer::ReadI2C: return Dravo_ReadI2C(kFirstRegister, items, bytes) == 0;
    case Transfer::WriteI2C: return Dravo_WriteI2C(kFirstRegister, items, bytes) == 0;
    case Transfer::ReadI2CWord: return Dravo_ReadI2CWord(kFirstRegister, items, words) == 0;
    case Transfer::ReadWordFromBuffer: return Dravo_Read_Word_FromBuffer(0, items, words) == 0;
    }
    return false;
}

bool runBaseline(Transfer transfer, int items, HANDLE board) {
    uint8_t inBuf[8];
    switch (transfer) {
    case Transfer::ReadI2C:
        for (int i = 0; i < items; ++i) {
            if (!exchange(board, VR_I2C_READ_BYTE, kAddressWord,
                          static_cast<uint16_t>(kFirstRegister + i), inBuf, kReadByteReadBack))
                return false;
            bytes[i] = inBuf[0];
        }
        return true;
    case Transfer::WriteI2C:
        for (int i = 0; i < items; ++i) {
            // Address in the high byte, data in the low one: 0x5C is sent as 0xA05C. The bytes are
            // unsigned, so no sign extension can overwrite the address.
            const uint16_t dataWord = static_cast<uint16_t>(0xA000 | bytes[i]);
            if (!exchange(board, VR_I2C_WRITE_BYTE, dataWord,
                          static_cast<uint16_t>(kFirstRegister + i), inBuf, kWriteByteReadBack))
                return false;
        }
        return true;
    case Transfer::ReadI2CWord:
        // Sent once per call, not per item: 64 words take 65 exchanges, so its cost per item
        // shrinks as the count grows.
        if (!exchange(board, VR_I2C_WORD_SETUP, kAddressWord, 0, inBuf, kWordSetupReadBack))
            return false;
        for (int i = 0; i < items; ++i) {
            if (!exchange(board, VR_I2C_READ_WORD, kAddressWord,
                          static_cast<uint16_t>(kFirstRegister + i), inBuf, kReadWordReadBack))
                return false;
            // Low byte first: 0x34, 0x12 gives 0x1234.
            words[i] = static_cast<unsigned short>(inBuf[0] | (inBuf[1] << 8));
        }
        return true;
    case Transfer::ReadWordFromBuffer:
        for (int i = 0; i < items; ++i) {
            if (!exchange(board, VR_BUFFER_READ_WORD, 0, static_cast<uint16_t>(i), inBuf,
                          kBufferReadBack))
                return false;
            words[i] = static_cast<unsigned short>(inBuf[0] | (inBuf[1] << 8));
        }
        return true;
    }
    return false;
}

void prepareOpen(unsigned before) {
    Dravo_CloseUsbDevice();
    sim::reset();
    // Under both builds' classes, so either configuration of the library finds them.
    for (const GUID* boardClass : {&sim::kDebugBoardClass, &sim::kReleaseBoardClass}) {
        // One more than asked for, for the board itself. With before = 2 the instances are 1, 2,
        // 0, and only the last one opens.
        std::vector<sim::InterfaceSpec> interfaces(before + 1);
        for (unsigned k = 0; k <= before; ++k) {
            // Instance 0 is the board; the ones before it are held by another program.
            interfaces[k].devicePath = sim::boardDevicePath(*boardClass, k < before ? k + 1 : 0);
            interfaces[k].opens = k == before;
        }
        sim::setInterfaces(*boardClass, interfaces);
    }
    sim::setRecording(false);
}

bool runOpen() { return Dravo_OpenUsbDevice() == 0; }
