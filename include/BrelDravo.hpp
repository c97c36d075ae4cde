/*
 * BrelDravo.hpp: a thin C++17 layer over BrelDravo.h for host programs.
 *
 * Header only; it calls the exports of BrelDravo.h and nothing else, and
 * keeps their behaviour: every transfer sends what the C call sends, in the
 * same order, and stops where it stops. What it adds:
 *   - a Connection that closes the board when it goes out of scope;
 *   - span<T> (pointer and count in one, as C++20's std::span) for runs;
 *   - results marked [[nodiscard]], so a failed transfer cannot be missed;
 *   - std::optional for the port read, SpiReading for the SPI read whose
 *     result 1 is also the failure result, and readSpiChecked, which tells
 *     the two apart by the platform's last-error code;
 *   - Target, an opt-in handle on one I2C target whose every call addresses
 *     that target, whatever was addressed before.
 *
 * The library keeps one board connection per process, so only the Connection
 * opened last holds it; an older one no longer closes it.
 */
#ifndef BRELDRAVO_HPP
#define BRELDRAVO_HPP

// Stop at once, before any library header can fail in a way that hides the
// cause. cl keeps __cplusplus at 199711L unless /Zc:__cplusplus is given, so
// its language version comes from _MSVC_LANG.
#if !defined(__cplusplus)
#error "BrelDravo.hpp is C++17; a C host includes BrelDravo.h"
#elif (defined(_MSVC_LANG) && _MSVC_LANG < 201703L) || \
    (!defined(_MSVC_LANG) && __cplusplus < 201703L)
#error "BrelDravo.hpp needs C++17 or later: compile with -std=c++17 (cl: /std:c++17)"
#endif

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "BrelDravo.h"

// The platform's last-error code, read by Connection::readSpiChecked: on
// Windows kernel32's (declared as <windows.h> declares them, so either header
// may come first); natively the stand-in platform's, which the installed
// package links with the library.
#if defined(_WIN32)
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);
extern "C" __declspec(dllimport) void __stdcall SetLastError(unsigned long dwErrCode);
#else
extern "C" std::uint32_t GetLastError(void);
extern "C" void SetLastError(std::uint32_t dwErrCode);
#endif

namespace breldravo {

// A view of count consecutive objects: what the C calls take as a pointer
// and a count.
template <class T>
class span {
public:
    constexpr span() noexcept = default;
    constexpr span(T* data, std::size_t size) noexcept : data_(data), size_(size) {}
    template <std::size_t N>
    constexpr span(T (&array)[N]) noexcept : data_(array), size_(N) {}
    // Any contiguous container with data() and size(): std::vector, std::array, ...
    template <class Container,
              class = std::enable_if_t<
                  !std::is_same_v<std::remove_cv_t<Container>, span> &&
                  std::is_convertible_v<decltype(std::declval<Container&>().data()), T*>>>
    constexpr span(Container& container) noexcept
        : data_(container.data()), size_(container.size()) {}
    // span<const T> from span<T>.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U (*)[], T (*)[]>>>
    constexpr span(const span<U>& other) noexcept : data_(other.data()), size_(other.size()) {}

    constexpr T* data() const noexcept { return data_; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr bool empty() const noexcept { return size_ == 0; }
    constexpr T* begin() const noexcept { return data_; }
    constexpr T* end() const noexcept { return data_ + size_; }
    constexpr T& operator[](std::size_t i) const noexcept { return data_[i]; }
    // count objects from offset on (offset and count within the span).
    constexpr span subspan(std::size_t offset, std::size_t count) const noexcept {
        return span(data_ + offset, count);
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// The result of an SPI register read. The library answers 1 both when the
// read failed and when the register reads 1, so a 1 cannot be told apart.
struct [[nodiscard]] SpiReading {
    std::uint32_t value;
    [[nodiscard]] constexpr bool ambiguous() const noexcept { return value == 1; }
};

namespace detail {
// Counts opens, so that a Connection knows whether it still holds the board.
inline unsigned long long openGeneration = 0;

// The C calls count in int; a longer run cannot be expressed.
template <class T>
constexpr bool fitsCount(span<T> items) noexcept {
    return items.size() <= static_cast<std::size_t>(INT_MAX);
}
}  // namespace detail

// Stores the two I2C addresses used by later transfers: hwAddress (its low
// byte goes into every I2C address word; sendHwAddress() sends its low 16
// bits) and deviceAddress. Sends nothing and needs no board. A later open
// sets the hardware address back to 0xA0 and keeps the device address.
inline void setI2CAddress(int hwAddress, std::uint8_t deviceAddress) noexcept {
    (void)Dravo_SetI2CDeviceAddress(hwAddress, deviceAddress);  // always 0
}

// Driver installation from baseDir\Driver (no board needed). Failures are
// shown to the user in a "Driver Install Error!" box by the library.
// The board driver, always:
[[nodiscard]] inline bool forceInstall(const std::string& baseDir) noexcept {
    return Dravo_ForceInstall(baseDir.c_str()) == 0;
}
// The board driver only if the system knows no interface of the board's
// class. True when the scan ended, whether or not it installed (or failed
// to); false when the scan had to be given up, nothing installed.
[[nodiscard]] inline bool install(const std::string& baseDir) noexcept {
    return Dravo_Install(baseDir.c_str()) == 0;
}
// The firmware-loader driver; on success the library shows the next steps.
[[nodiscard]] inline bool installLoaderDriver(const std::string& baseDir) noexcept {
    return Dravo_Install_brel_driver(baseDir.c_str()) == 0;
}

// One I2C target, as Connection::target() gives it: hardware address 0xA0
// (the library's after an open) and a device address of the host's choice.
// Each call first stores this target's addresses in the library
// (Dravo_SetI2CDeviceAddress, which sends nothing) and leaves them there, so
// later plain Connection transfers address this target too. The board sends
// a byte write to the device it last heard of, not to the stored one, so
// writeI2C first names its target with a word setup that writes no register
// (Dravo_WriteI2CWord with count 0). Reads and word transfers name their
// target in every request already. Results and partial transfers as the
// Connection calls of the same names.
class Target {
public:
    [[nodiscard]] constexpr int hwAddress() const noexcept { return hwAddress_; }
    [[nodiscard]] constexpr std::uint8_t deviceAddress() const noexcept { return deviceAddress_; }

    // Byte registers firstRegister, firstRegister+1, ... (wrapping at
    // 0xFFFF). Sends the naming setup, then one write per byte; an empty run
    // sends nothing. False, with nothing written, if the setup fails.
    [[nodiscard]] bool writeI2C(std::uint16_t firstRegister,
                                span<const std::uint8_t> data) const noexcept {
        if (!detail::fitsCount(data)) return false;
        select();
        if (data.empty()) return true;
        return Dravo_WriteI2CWord(firstRegister, 0, nullptr) == 0 &&
               Dravo_WriteI2C(firstRegister, static_cast<int>(data.size()), data.data()) == 0;
    }
    [[nodiscard]] bool readI2C(std::uint16_t firstRegister,
                               span<std::uint8_t> data) const noexcept {
        if (!detail::fitsCount(data)) return false;
        select();
        return Dravo_ReadI2C(firstRegister, static_cast<int>(data.size()), data.data()) == 0;
    }
    // 16-bit registers; the word setup goes first, also for an empty run.
    [[nodiscard]] bool writeI2CWords(std::uint16_t firstRegister,
                                     span<const std::uint16_t> words) const noexcept {
        if (!detail::fitsCount(words)) return false;
        select();
        return Dravo_WriteI2CWord(firstRegister, static_cast<int>(words.size()), words.data()) == 0;
    }
    [[nodiscard]] bool readI2CWords(std::uint16_t firstRegister,
                                    span<std::uint16_t> words) const noexcept {
        if (!detail::fitsCount(words)) return false;
        select();
        return Dravo_ReadI2CWord(firstRegister, static_cast<int>(words.size()), words.data()) == 0;
    }

private:
    friend class Connection;
    constexpr Target(int hwAddress, std::uint8_t deviceAddress) noexcept
        : hwAddress_(hwAddress), deviceAddress_(deviceAddress) {}
    void select() const noexcept {
        (void)Dravo_SetI2CDeviceAddress(hwAddress_, deviceAddress_);  // always 0
    }

    int hwAddress_;
    std::uint8_t deviceAddress_;
};

// The board connection. The library prints its connection lines on stdout
// while opening; the failure line has no line end.
class Connection {
public:
    // Opens the first board interface that opens, closing any board that was
    // open. Empty when none opened.
    [[nodiscard]] static std::optional<Connection> open() noexcept {
        const bool opened = Dravo_OpenUsbDevice() == 0;
        ++detail::openGeneration;  // the old connection is gone either way
        if (!opened) return std::nullopt;
        return Connection(detail::openGeneration);
    }

    Connection(Connection&& other) noexcept : generation_(std::exchange(other.generation_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            close();
            generation_ = std::exchange(other.generation_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    // True while this object holds the process's board connection.
    [[nodiscard]] bool holdsBoard() const noexcept {
        return generation_ != 0 && generation_ == detail::openGeneration;
    }
    // Closes the board if this object still holds it.
    void close() noexcept {
        if (holdsBoard()) (void)Dravo_CloseUsbDevice();
        generation_ = 0;
    }

    // --- I2C registers (the addresses of setI2CAddress) ---
    // Sends the stored hardware address to the board.
    [[nodiscard]] bool sendHwAddress() noexcept { return Dravo_SetI2CHWAddress() == 0; }
    // Byte registers firstRegister, firstRegister+1, ... (wrapping at 0xFFFF).
    // On failure the items before the failing one were transferred.
    [[nodiscard]] bool writeI2C(std::uint16_t firstRegister,
                                span<const std::uint8_t> data) noexcept {
        return detail::fitsCount(data) &&
               Dravo_WriteI2C(firstRegister, static_cast<int>(data.size()), data.data()) == 0;
    }
    [[nodiscard]] bool readI2C(std::uint16_t firstRegister, span<std::uint8_t> data) noexcept {
        return detail::fitsCount(data) &&
               Dravo_ReadI2C(firstRegister, static_cast<int>(data.size()), data.data()) == 0;
    }
    // 16-bit registers; the word setup goes first, also for an empty run.
    [[nodiscard]] bool writeI2CWords(std::uint16_t firstRegister,
                                     span<const std::uint16_t> words) noexcept {
        return detail::fitsCount(words) &&
               Dravo_WriteI2CWord(firstRegister, static_cast<int>(words.size()), words.data()) == 0;
    }
    [[nodiscard]] bool readI2CWords(std::uint16_t firstRegister,
                                    span<std::uint16_t> words) noexcept {
        return detail::fitsCount(words) &&
               Dravo_ReadI2CWord(firstRegister, static_cast<int>(words.size()), words.data()) == 0;
    }

    // --- Ports ---
    [[nodiscard]] bool writePort(std::uint16_t port, std::uint8_t value) noexcept {
        return Dravo_WritePort(port, value) == 0;
    }
    [[nodiscard]] std::optional<std::uint8_t> readPort(std::uint16_t port) noexcept {
        const int result = Dravo_ReadPort(port);
        if (result < 0) return std::nullopt;
        return static_cast<std::uint8_t>(result);
    }

    // --- The board's word buffer ---
    [[nodiscard]] bool writeBufferWord(std::uint16_t position, std::uint16_t word) noexcept {
        return Dravo_Write_Word_ToBuffer(position, word) == 0;
    }
    // Words from firstPosition on (wrapping at 0xFFFF).
    [[nodiscard]] bool readBufferWords(std::uint16_t firstPosition,
                                       span<std::uint16_t> words) noexcept {
        return detail::fitsCount(words) &&
               Dravo_Read_Word_FromBuffer(firstPosition, static_cast<int>(words.size()),
                                          words.data()) == 0;
    }
    // The moves between the I2C target and the buffer; indexHigh and indexLow
    // form the 16-bit index of the move.
    [[nodiscard]] bool writeI2CFromBuffer(std::uint8_t indexHigh, std::uint8_t indexLow) noexcept {
        return Dravo_Write_I2C_FromBuffer(indexHigh, indexLow) == 0;
    }
    [[nodiscard]] bool readI2CToBuffer(std::uint8_t indexHigh, std::uint8_t indexLow) noexcept {
        return Dravo_Read_I2C_ToBuffer(indexHigh, indexLow) == 0;
    }

    // --- SPI ---
    [[nodiscard]] bool writeSpi(std::uint32_t dword) noexcept {
        return Dravo_Write_SPI_DWORD(dword) == 0;
    }
    // Register number 0 to 0xFFF.
    [[nodiscard]] SpiReading readSpi(std::uint16_t registerNumber) noexcept {
        return SpiReading{static_cast<std::uint32_t>(Dravo_Read_SPI_DWORD(registerNumber))};
    }
    // The same read (register number, low 12 bits used), empty when it
    // failed. Clears the platform's last-error code (SetLastError(0)),
    // reads, and takes a result of 1 with a nonzero last-error code as the
    // failure: the read is exactly one device-control exchange, which sets
    // the last-error code when it fails and leaves it alone when it
    // succeeds. A 1 with last-error 0 is a register reading 1.
    [[nodiscard]] std::optional<std::uint32_t> readSpiChecked(
        std::uint16_t registerNumber) noexcept {
        SetLastError(0);
        const auto value = static_cast<std::uint32_t>(Dravo_Read_SPI_DWORD(registerNumber));
        if (value == 1 && GetLastError() != 0) return std::nullopt;
        return value;
    }

    // --- One I2C target ---
    // The target with device address deviceAddress (all 8 bits) at the
    // hardware address the library has after an open, 0xA0. Sends nothing;
    // see Target.
    [[nodiscard]] Target target(std::uint8_t deviceAddress) const noexcept {
        return Target(BRELDRAVO_DEFAULT_HW_ADDRESS, deviceAddress);
    }

private:
    explicit Connection(unsigned long long generation) noexcept : generation_(generation) {}
    unsigned long long generation_ = 0;
};

}  // namespace breldravo

#endif  // BRELDRAVO_HPP
