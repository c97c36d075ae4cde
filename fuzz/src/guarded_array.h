// A caller's array with guard bytes before and after it, filled with a
// pattern, so the checker sees every entry written and every write outside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Lays the items out between two runs of kGuard bytes and keeps a second copy of their first
// values, so after a call item(i) can be held against originalItem(i). With no items data() points
// straight at the rear guard, so a stray write lands there.
template <typename T>
class GuardedArray {
public:
    static constexpr size_t kGuard = 16;
    static constexpr uint8_t kGuardByte = 0xA5;

    GuardedArray(size_t items, uint8_t seed)
        : items_(items), storage_(2 * kGuard + items * sizeof(T)) {
        std::memset(storage_.data(), kGuardByte, storage_.size());
        for (size_t i = 0; i < items; ++i) {
            // The multiplier of i is odd, so neighbouring entries differ. With seed 1 an array of
            // bytes starts 0x37, 0x82.
            const T value = static_cast<T>(seed * 0x9E37u + i * 0x7F4Bu);
            std::memcpy(storage_.data() + kGuard + i * sizeof(T), &value, sizeof value);
        }
        original_.resize(items);
        for (size_t i = 0; i < items; ++i) original_[i] = item(i);
    }

    size_t items() const { return items_; }
    T* data() { return reinterpret_cast<T*>(storage_.data() + kGuard); }
    const T* original() const { return original_.data(); }
    T originalItem(size_t i) const { return original_[i]; }
    T item(size_t i) const {
        T value;
        std::memcpy(&value, storage_.data() + kGuard + i * sizeof(T), sizeof value);
        return value;
    }
    bool guardsIntact() const {
        // k counts inwards from both ends at once, so one pass covers the front and the rear
        // guard.
        for (size_t k = 0; k < kGuard; ++k)
            if (storage_[k] != kGuardByte || storage_[storage_.size() - 1 - k] != kGuardByte)
                return false;
        return true;
    }

private:
    size_t items_;
    std::vector<uint8_t> storage_;
    std::vector<T> original_;
};
