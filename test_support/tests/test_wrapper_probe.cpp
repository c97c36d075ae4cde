// Holds the memcheck preset to its word: a test executable runs under
// Valgrind exactly when BRELDRAVO_TEST_WRAPPER names a command (the memcheck
// test preset's Valgrind), and directly otherwise.
#include <valgrind/valgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
    const char* wrapper = std::getenv("BRELDRAVO_TEST_WRAPPER");
    const bool wrapped = wrapper != nullptr && std::strstr(wrapper, "valgrind") != nullptr;
    const bool underValgrind = RUNNING_ON_VALGRIND != 0;
    std::printf("BRELDRAVO_TEST_WRAPPER=%s; under Valgrind: %s\n", wrapper ? wrapper : "(unset)",
                underValgrind ? "yes" : "no");
    return wrapped == underValgrind ? 0 : 1;
}
