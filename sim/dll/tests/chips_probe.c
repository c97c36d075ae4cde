/* A host of chips described by BRELDRAVO_SIM_CHIPS, beside whichever
 * BrelDravo.dll lies beside it: it sets the simulator's variables with
 * SetEnvironmentVariableA, starts each case with a new BRELDRAVO_SIM_SESSION
 * (a fresh board at the open) and checks the result of each call and each
 * value read against what chips.txt makes of them. It prints a line a check,
 * with what was expected where that differs, and exits 1 if anything did.
 * Run in a folder holding chips.txt, bad-chips.txt and probe-image.txt.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "BrelDravo.h"

static int differences = 0;

static void check(const char* what, const char* got, const char* expected) {
    printf("|%s: %s", what, got);
    if (strcmp(got, expected) != 0) {
        printf(" (expected %s)", expected);
        ++differences;
    }
    printf("\n");
    fflush(stdout);
}

static void checkResult(const char* what, int got, int expected) {
    char gotText[16], expectedText[16];
    snprintf(gotText, sizeof gotText, "%d", got);
    snprintf(expectedText, sizeof expectedText, "%d", expected);
    check(what, gotText, expectedText);
}

static void openSession(const char* session, int expected) {
    char what[64];
    SetEnvironmentVariableA("BRELDRAVO_SIM_SESSION", session);
    snprintf(what, sizeof what, "open in session %s", session);
    checkResult(what, Dravo_OpenUsbDevice(), expected);
}

/* The target at hardware address 0xA0 that later calls address; the word
 * setup latches its device address on the board, where byte writes take it
 * from. */
static void nameTarget(unsigned char deviceAddress) {
    char what[32];
    Dravo_SetI2CDeviceAddress(0xA0, deviceAddress);
    snprintf(what, sizeof what, "word setup of 0xa0%02x", deviceAddress);
    checkResult(what, Dravo_WriteI2CWord(0, 0, NULL), 0);
}

static void checkWrite(int reg, unsigned char value, int expected) {
    char what[32];
    snprintf(what, sizeof what, "write %02x to 0x%02x", value, reg);
    checkResult(what, Dravo_WriteI2C(reg, 1, &value), expected);
}

/* Reads byte register reg count times, a call a read: the values in hex,
 * "--" for a failed read. */
static void checkReads(int reg, int count, const char* expected) {
    char what[32], got[3 * 16] = ""; /* up to 16 reads */
    int i;
    for (i = 0; i < count && i < 16; ++i) {
        unsigned char value = 0;
        char text[4];
        if (Dravo_ReadI2C(reg, 1, &value) == 0)
            snprintf(text, sizeof text, "%s%02x", i ? " " : "", value);
        else
            snprintf(text, sizeof text, "%s--", i ? " " : "");
        strcat(got, text);
    }
    snprintf(what, sizeof what, "%d read%s of 0x%02x", count, count == 1 ? "" : "s", reg);
    check(what, got, expected);
}

int main(void) {
    SetEnvironmentVariableA("BRELDRAVO_SIM_IMAGE", "probe-image.txt");
    SetEnvironmentVariableA("BRELDRAVO_SIM_CHIPS", "chips.txt");
    SetEnvironmentVariableA("BRELDRAVO_SIM_CLOCK_STEP", "1ms");

    /* 0x10's high bits keep the image's 5; a write to 0x13 is refused. */
    openSession("access", 0);
    checkWrite(0x10, 0xa5, 0);
    checkReads(0x10, 1, "55");
    checkWrite(0x13, 0x01, 1);
    checkReads(0x13, 1, "00");
    Dravo_CloseUsbDevice();

    /* The command is exchange 1 (at 1ms): bit 0 of 0x11 is set from the
     * third exchange after it on, bit 1 from 6ms on, exchange 6. */
    openSession("settle", 0);
    checkWrite(0x12, 0x01, 0);
    checkReads(0x11, 6, "00 00 01 01 03 03");
    Dravo_CloseUsbDevice();

    /* The fifo is full again in a new session, and goes on in the same one. */
    openSession("fifo 1", 0);
    checkReads(0x20, 5, "01 02 03 ff ff");
    Dravo_CloseUsbDevice();
    openSession("fifo 2", 0);
    checkReads(0x20, 2, "01 02");
    Dravo_CloseUsbDevice();
    openSession("fifo 2", 0);
    checkReads(0x20, 1, "03");
    Dravo_CloseUsbDevice();

    /* The 3 exchanges with the EEPROM after a write fail, a write among
     * them; then the data reads back. */
    openSession("eeprom", 0);
    nameTarget(0x50);
    checkWrite(0x05, 0x42, 0);
    checkWrite(0x06, 0x43, 1);
    checkReads(0x05, 3, "-- -- 42");
    checkReads(0x06, 1, "00");
    Dravo_CloseUsbDevice();
    Dravo_SetI2CDeviceAddress(0xA0, BRELDRAVO_DEFAULT_DEVICE_ADDRESS);

    /* A malformed description leaves no board; the good one brings it back. */
    SetEnvironmentVariableA("BRELDRAVO_SIM_CHIPS", "bad-chips.txt");
    openSession("malformed", 1);
    SetEnvironmentVariableA("BRELDRAVO_SIM_CHIPS", "chips.txt");
    openSession("mended", 0);
    checkReads(0x10, 1, "5a");
    Dravo_CloseUsbDevice();
    return differences ? 1 : 0;
}
