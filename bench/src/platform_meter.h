// The benchmark binary stands between the library and the simulator's
// device setup, handles and boxes: it defines those platform functions itself
// (the dynamic linker prefers the executable's definitions), marks each call
// for the allocation counter and, when asked, hides it from callgrind's count.
#pragma once

// True: instructions inside platform calls are not collected by callgrind
// (the binary runs under valgrind --tool=callgrind).
void excludePlatformFromInstructionCount(bool exclude);
