// Reads a fuzz input as a stream of small decisions. Past the end every read
// answers 0, so any input, however short, decodes to a complete run; the
// decoders make 0 the ordinary choice (a board that works, no fault).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }

    // True about once in n reads (n > 1); false for a 0.
    bool oneIn(unsigned n) { return u8() % n == 1; }

    // Up to maxLength bytes of the input as text; NULs become 'x'.
    std::string text(size_t maxLength) {
        std::string out;
        const size_t length = u8() % (maxLength + 1);
        for (size_t i = 0; i < length && !empty(); ++i) {
            const char c = static_cast<char>(u8());
            out.push_back(c ? c : 'x');
        }
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
