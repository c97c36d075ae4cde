// The class, function and variable exported beside the Dravo_ functions.
// Nothing in the library uses them. The constructor is defined per platform
// (constructor.cpp, constructor_windows.cpp).
#include "BrelDravo.h"

int nBrelDravo = 0;

CBrelDravo& CBrelDravo::operator=(const CBrelDravo&) { return *this; }

int BRELDRAVO_CALL fnBrelDravo() { return 42; }
