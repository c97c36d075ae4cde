// Calls fn(arg) with a stale value in the result register (EAX or RAX), so
// that a function which leaves that register alone shows it: the caller gets
// kStaleResult back instead of a real result.
#pragma once

#if defined(_M_IX86)
constexpr unsigned long kStaleResult = 0x5A5A5A5AUL;
#else
constexpr unsigned long long kStaleResult = 0x5A5A5A5A5A5A5A5AULL;
#endif

extern "C" void* callWithStaleResult(void* (*fn)(void*), void* arg);
