/* Opens the board through whichever BrelDravo.dll lies beside it, then
 * closes it, and marks where the library's own output ends, so that a test
 * sees the connection lines byte for byte (the failure line has no line end).
 */
#include <stdio.h>

#include "BrelDravo.h"

int main(void) {
    const int opened = Dravo_OpenUsbDevice();
    const int closed = Dravo_CloseUsbDevice();
    printf("|open %d, close %d\n", opened, closed);
    return opened;
}
