/* A host that switches board setups in one process, beside whichever
 * BrelDravo.dll lies beside it: each step sets the simulator's variables
 * with SetEnvironmentVariableA, opens, reads byte register 0x10 twice and
 * closes, and prints what it got ("--" for a failed read). Run in a folder
 * holding probe-image.txt.
 */
#include <stdio.h>
#include <windows.h>

#include "BrelDravo.h"

static void readTwice(void) {
    int i;
    for (i = 0; i < 2; ++i) {
        unsigned char value = 0;
        if (Dravo_ReadI2C(0x10, 1, &value) == 0)
            printf(" %02x", value);
        else
            printf(" --");
    }
}

static void step(const char* name, const char* value) {
    int opened;
    SetEnvironmentVariableA(name, value);
    opened = Dravo_OpenUsbDevice();
    printf("|%s=%s: open %d,", name, value ? value : "(unset)", opened);
    if (opened == 0) readTwice();
    printf("\n");
    fflush(stdout);
    Dravo_CloseUsbDevice();
}

int main(void) {
    step("BRELDRAVO_SIM_IMAGE", "probe-image.txt");
    step("BRELDRAVO_SIM_IMAGE", NULL);
    step("BRELDRAVO_SIM_BOARD", "absent");
    step("BRELDRAVO_SIM_BOARD", NULL);
    step("BRELDRAVO_SIM_FAIL_EXCHANGE", "2");
    step("BRELDRAVO_SIM_FAIL_EXCHANGE", NULL);
    return 0;
}
