// The default constructor of the exported class: it does nothing.
#include "BrelDravo.h"

CBrelDravo::CBrelDravo() {}
