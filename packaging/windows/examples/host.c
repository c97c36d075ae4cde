/*
 * A host program in C on BrelDravo.h: opens the board, writes two byte
 * registers of the I2C target (0xA003 after the open) and reads them back,
 * closes the board. Exit code 0 when all of that worked, 1 when no board
 * opened, 2 when a transfer failed.
 */
#include <stdio.h>

#include "BrelDravo.h"

int main(void) {
    unsigned char written[2];
    unsigned char read[2] = {0, 0};
    unsigned short words[1];

    if (Dravo_OpenUsbDevice() != 0) {
        printf("\nno board opened\n"); /* the library's failure line has no line end */
        return 1;
    }
    written[0] = 0x56;
    written[1] = 0x78;
    /* A word read first names the target, which the byte write then goes to. */
    if (Dravo_ReadI2CWord(0x00, 1, words) != 0 || Dravo_WriteI2C(0x10, 2, written) != 0 ||
        Dravo_ReadI2C(0x10, 2, read) != 0) {
        Dravo_CloseUsbDevice();
        return 2;
    }
    printf("byte registers 0x10, 0x11: 0x%02x 0x%02x\n", read[0], read[1]);
    Dravo_CloseUsbDevice();
    return 0;
}
