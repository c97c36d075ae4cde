// Kernel services: board handles and the device-control call that carries
// vendor requests to the simulated board.
#include <cstring>

#include "sim/entry_points.h"
#include "sim/protocol.h"
#include "state.h"
#include "trace.h"

using namespace sim;

namespace {

// Looks a path up among the present interfaces through an index built on first use. The index
// holds positions in s.classes, so code that changes the interfaces must clear presentByPathValid,
// as applySettings does; otherwise a lookup could reach a position that is gone. The path must not
// be null.
const InterfaceSpec* findPresentInterface(const char* path) {
    State& s = state();
    if (!s.presentByPathValid) {
        s.presentByPath.clear();
        for (size_t c = 0; c < s.classes.size(); ++c)
            for (size_t m = 0; m < s.classes[c].interfaces.size(); ++m)
                if (s.classes[c].interfaces[m].present)
                    s.presentByPath.try_emplace(s.classes[c].interfaces[m].devicePath, c, m);
        s.presentByPathValid = true;
    }
    const auto found = s.presentByPath.find(path);
    if (found == s.presentByPath.end()) return nullptr;
    return &s.classes[found->second.first].interfaces[found->second.second];
}

}  // namespace

extern "C" {

HANDLE WINAPI simCreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                             LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                             DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                             HANDLE hTemplateFile) {
    State& s = state();
    logCall(s, "CreateFileA");
    // Recorded before the outcome is known, with an invalid handle as the result; only a
    // successful open replaces it further down, so failed opens stay on record.
    if (s.recording)
        s.createFileCalls.push_back({lpFileName ? lpFileName : "", dwDesiredAccess, dwShareMode,
                                     lpSecurityAttributes != nullptr, dwCreationDisposition,
                                     dwFlagsAndAttributes, hTemplateFile != nullptr,
                                     INVALID_HANDLE_VALUE});
    const InterfaceSpec* member = lpFileName ? findPresentInterface(lpFileName) : nullptr;
    if (member == nullptr || !member->opens) {
        // A path that is not present, or a null one, reports file not found; an interface that is
        // present but refuses to open reports its own openError.
        const DWORD error = member == nullptr ? ERROR_FILE_NOT_FOUND : member->openError;
        traceOpen(lpFileName, false, error);
        // Set after the trace, so nothing done while tracing can replace the code the caller
        // reads.
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // The handle is a counted value kept in boardHandles, not a pointer. Opening one path twice
    // gives two handles, each closed on its own.
    const uintptr_t key = s.nextHandle;
    s.nextHandle += 4;
    s.boardHandles.insert(key);
    traceOpen(lpFileName, true, 0);
    if (s.recording) s.createFileCalls.back().result = reinterpret_cast<HANDLE>(key);
    return reinterpret_cast<HANDLE>(key);
}

BOOL WINAPI simCloseHandle(HANDLE hObject) {
    State& s = state();
    logCall(s, "CloseHandle");
    ++s.closeHandleCalls;
    // erase reports whether the handle was open, so closing it a second time fails and is noted as
    // a misuse.
    const bool closed = s.boardHandles.erase(reinterpret_cast<uintptr_t>(hObject)) != 0;
    traceClose(closed);
    if (!closed) {
        s.misuses.push_back("CloseHandle of a handle that is not open");
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Checks the call, applies any fault planned for its number and otherwise runs the request on the
// board. It completes before returning: lpOverlapped is noted in the record and not used further.
BOOL WINAPI simDeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                               DWORD nInBufferSize, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                               LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
    State& s = state();
    logCall(s, "DeviceIoControl");
    if (s.recording) {
        ExchangeRecord record{};
        record.handle = hDevice;
        record.code = dwIoControlCode;
        // At most 6 bytes are kept, and those not passed stay zero; inputLength still holds the
        // size the caller gave.
        if (lpInBuffer)
            std::memcpy(record.input, lpInBuffer, nInBufferSize < 6 ? nInBufferSize : 6);
        record.inputLength = nInBufferSize;
        record.outputLength = nOutBufferSize;
        record.outputBufferPassed = lpOutBuffer != nullptr;
        record.bytesReturnedPassed = lpBytesReturned != nullptr;
        record.overlappedPassed = lpOverlapped != nullptr;
        s.exchanges.push_back(record);
    }
    // Numbers start at 1 and calls refused below use one up too, so a fault planned for exchange 3
    // belongs to the third call, whatever became of the first two.
    const unsigned number = ++s.exchangeCount;

    // Every return after this point goes through finish, which keeps the record, the caller's byte
    // count, the last error and the trace in agreement. The record completed is the one pushed
    // above, so nothing may add to s.exchanges in between.
    auto finish = [&](bool ok, DWORD error, DWORD returned) -> BOOL {
        if (s.recording) {
            ExchangeRecord& done = s.exchanges.back();
            done.succeeded = ok;
            done.bytesReturned = returned;
            // A nonzero count implies a real buffer: it never exceeds nOutBufferSize, and a null
            // buffer with a nonzero size is refused below.
            if (returned) std::memcpy(done.output, lpOutBuffer, returned);
        }
        if (lpBytesReturned) *lpBytesReturned = returned;
        if (!ok) SetLastError(error);
        traceExchange(number, dwIoControlCode, static_cast<const uint8_t*>(lpInBuffer),
                      nInBufferSize, nOutBufferSize, ok, error,
                      static_cast<const uint8_t*>(lpOutBuffer), returned);
        return ok ? TRUE : FALSE;
    };

    if (s.boardHandles.count(reinterpret_cast<uintptr_t>(hDevice)) == 0)
        return finish(false, ERROR_INVALID_HANDLE, 0);
    if (dwIoControlCode != protocol::IOCTL_VENDOR_REQUEST)
        return finish(false, ERROR_INVALID_FUNCTION, 0);
    if (lpInBuffer == nullptr || nInBufferSize != protocol::kRecordLength ||
        (nOutBufferSize && !lpOutBuffer))
        return finish(false, ERROR_INVALID_PARAMETER, 0);

    const auto fault = s.exchangeFaults.find(number);
    // A planned failure returns before the board runs, so the request has no effect on it. A bad
    // handle, code or record has already been reported with its own error.
    if (fault != s.exchangeFaults.end() && fault->second.fail)
        return finish(false, fault->second.error, 0);

    const BoardReply reply =
        runVendorRequest(s.board, static_cast<const uint8_t*>(lpInBuffer), number);
    if (!reply.ok) return finish(false, reply.error, 0);

    // The board has done its work by now, and shortening cuts only what is delivered. A reply of 8
    // bytes into a buffer of 6 gives 6, and a fault with delivered = 2 lowers that to 2; a
    // delivered of 7 would change nothing.
    DWORD returned = reply.length < nOutBufferSize ? reply.length : nOutBufferSize;
    if (fault != s.exchangeFaults.end() && fault->second.shorten &&
        fault->second.delivered < returned)
        returned = fault->second.delivered;
    if (returned) std::memcpy(lpOutBuffer, reply.bytes, returned);
    return finish(true, 0, returned);
}

}  // extern "C"
