// Nothing but the C++ layer's header: what the language-version checks
// compile.
#include "BrelDravo.hpp"

int main() { return 0; }
