// The default constructor as the DLL exports it. Code built for Microsoft's
// C++ ABI takes the object's address back from a constructor, in EAX or RAX,
// and may use it (a `return new (where) CBrelDravo;` becomes a jump to the
// import). mingw-w64's constructors return nothing, so the export is this
// function: on 32-bit x86 a __thiscall function that returns its `this`, on
// x64 a plain one that returns its first argument.
#include <new>

#include "BrelDravo.h"

#if defined(__i386__)
#define BRELDRAVO_MEMBER_CALL __attribute__((thiscall))
#else
#define BRELDRAVO_MEMBER_CALL
#endif

extern "C" CBrelDravo* BRELDRAVO_MEMBER_CALL CBrelDravo_constructInPlace(CBrelDravo* self) {
    return new (self) CBrelDravo;
}
