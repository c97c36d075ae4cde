// The default constructor as the DLL exports it. Code built for Microsoft's
// C++ ABI takes the object's address back from a constructor, in EAX or RAX,
// and may use it (a `return new (where) CBrelDravo;` becomes a jump to the
// import). mingw-w64's constructors return nothing, so the constructor's
// symbol is given to a function that does: on 32-bit x86 a __thiscall
// function that returns its `this`, on x64 a plain one that returns its first
// argument. The object has nothing to construct. mingw-w64 hosts, which
// ignore the result, call it as before.
#include "BrelDravo.h"

#if defined(__i386__)
#define BRELDRAVO_MEMBER_CALL __attribute__((thiscall))
#else
#define BRELDRAVO_MEMBER_CALL
#endif

// The assembler name of a C++ symbol: mingw-w64 puts an underscore before
// every symbol on 32-bit x86, none on x64.
#define BRELDRAVO_TEXT(x) #x
#define BRELDRAVO_EXPAND_TEXT(x) BRELDRAVO_TEXT(x)
#define BRELDRAVO_SYMBOL(name) BRELDRAVO_EXPAND_TEXT(__USER_LABEL_PREFIX__) name

// CBrelDravo::CBrelDravo() (complete object), as the .def file exports it.
extern "C" CBrelDravo* BRELDRAVO_MEMBER_CALL
constructCBrelDravo(CBrelDravo* self) __asm__(BRELDRAVO_SYMBOL("_ZN10CBrelDravoC1Ev"));

extern "C" CBrelDravo* BRELDRAVO_MEMBER_CALL constructCBrelDravo(CBrelDravo* self) { return self; }
