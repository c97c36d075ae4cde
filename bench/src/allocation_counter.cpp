// Replaces the C allocator's entry points with counting ones that forward to
// glibc's own implementation; operator new ends up here too.
#include "allocation_counter.h"

#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {
uint64_t total = 0;
uint64_t inPlatform = 0;
unsigned platformDepth = 0;

void count() {
    ++total;
    if (platformDepth) ++inPlatform;
}
}  // namespace

AllocationCount allocationCount() { return {total, inPlatform}; }
void enterPlatform() { ++platformDepth; }
void leavePlatform() { --platformDepth; }

extern "C" {

void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* block, size_t size) {
    count();
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }

}  // extern "C"
