/*
 * A host program in C: calls every Dravo_ function of BrelDravo.h and checks
 * what it returns and reads back. One line per check ("ok NAME" or
 * "FAILED NAME: ..."); the exit code is the number of failed checks.
 * Compiles as C89 and as C11.
 *
 *   host [--attach] [--board]
 *     --board   a board is present (natively: the simulated board, unless
 *               BRELDRAVO_SIM_BOARD=absent); without it the host expects none
 *     --attach  Windows: load BrelDravoSimAttach.dll and put the simulated
 *               board behind the loaded BrelDravo.dll (implies --board)
 */
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "BrelDravo.h"

static int failures = 0;

static void check(const char* name, int passed) {
    printf("%s %s\n", passed ? "ok" : "FAILED", name);
    if (!passed) ++failures;
}

static void checkValue(const char* name, long got, long expected) {
    if (got == expected) {
        check(name, 1);
        return;
    }
    printf("FAILED %s: got %ld, expected %ld\n", name, got, expected);
    ++failures;
}

static int hasArgument(int argc, char** argv, const char* wanted) {
    int i;
    for (i = 1; i < argc; ++i)
        if (strcmp(argv[i], wanted) == 0) return 1;
    return 0;
}

static const char* const kBaseDir = "C:\\BrelDravoHost";

/* With a board: every transfer lands, and reads give back what was written. */
static void checkOnBoard(void) {
    const unsigned char bytes[3] = {0x11, 0x22, 0x33};
    const unsigned short words[2] = {0x1234, 0xBEEF};
    unsigned char readBytes[3] = {0, 0, 0};
    unsigned short readWords[3] = {0, 0, 0};

    checkValue("Dravo_SetI2CDeviceAddress", Dravo_SetI2CDeviceAddress(0x1A0, 3), 0);
    checkValue("Dravo_OpenUsbDevice", Dravo_OpenUsbDevice(), 0);
    checkValue("Dravo_SetI2CHWAddress", Dravo_SetI2CHWAddress(), 0);

    checkValue("Dravo_WriteI2C", Dravo_WriteI2C(0x10, 3, bytes), 0);
    checkValue("Dravo_ReadI2C", Dravo_ReadI2C(0x10, 3, readBytes), 0);
    check("Dravo_ReadI2C reads what Dravo_WriteI2C wrote", memcmp(bytes, readBytes, 3) == 0);

    checkValue("Dravo_WriteI2CWord", Dravo_WriteI2CWord(0x20, 2, words), 0);
    checkValue("Dravo_ReadI2CWord", Dravo_ReadI2CWord(0x20, 2, readWords), 0);
    check("Dravo_ReadI2CWord reads what Dravo_WriteI2CWord wrote",
          memcmp(words, readWords, sizeof words) == 0);

    checkValue("Dravo_WritePort", Dravo_WritePort(5, 0xA5), 0);
    checkValue("Dravo_ReadPort", Dravo_ReadPort(5), 0xA5);

    checkValue("Dravo_Write_Word_ToBuffer at 0", Dravo_Write_Word_ToBuffer(0, 0x0044), 0);
    checkValue("Dravo_Write_Word_ToBuffer at 1", Dravo_Write_Word_ToBuffer(1, 0x0055), 0);
    /* Buffer words 0 and 1 into registers 0x40 and 0x41. */
    checkValue("Dravo_Write_I2C_FromBuffer", Dravo_Write_I2C_FromBuffer(0x40, 2), 0);
    checkValue("Dravo_ReadI2C of registers 0x40 and 0x41", Dravo_ReadI2C(0x40, 2, readBytes), 0);
    check("Dravo_Write_I2C_FromBuffer moved the buffer into the registers",
          readBytes[0] == 0x44 && readBytes[1] == 0x55);
    /* Registers 0x10 to 0x12 into buffer words 0 to 2. */
    checkValue("Dravo_Read_I2C_ToBuffer", Dravo_Read_I2C_ToBuffer(0x10, 3), 0);
    checkValue("Dravo_Read_Word_FromBuffer", Dravo_Read_Word_FromBuffer(0, 3, readWords), 0);
    check("Dravo_Read_I2C_ToBuffer moved the registers into the buffer",
          readWords[0] == 0x11 && readWords[1] == 0x22 && readWords[2] == 0x33);

    /* Data 0xABCD into SPI register 0x123. */
    checkValue("Dravo_Write_SPI_DWORD", Dravo_Write_SPI_DWORD(0xABCD1230u), 0);
    checkValue("Dravo_Read_SPI_DWORD", Dravo_Read_SPI_DWORD(0x123), 0xABCD);

    /* The board's class has an interface, so nothing is installed. */
    checkValue("Dravo_Install", Dravo_Install(kBaseDir), 0);
    checkValue("Dravo_CloseUsbDevice", Dravo_CloseUsbDevice(), 0);
    checkValue("Dravo_CloseUsbDevice after the close", Dravo_CloseUsbDevice(), 1);
}

/* Without a board: the open fails and so does every transfer. */
static void checkWithoutBoard(void) {
    unsigned char bytes[2] = {1, 2};
    unsigned short words[2] = {1, 2};
    int opened;

    checkValue("Dravo_SetI2CDeviceAddress", Dravo_SetI2CDeviceAddress(0x1A0, 3), 0);
    opened = Dravo_OpenUsbDevice();
    printf("\n"); /* the library's failure line has no line end */
    checkValue("Dravo_OpenUsbDevice", opened, 1);
    checkValue("Dravo_SetI2CHWAddress", Dravo_SetI2CHWAddress(), 1);
    checkValue("Dravo_WriteI2C", Dravo_WriteI2C(0x10, 2, bytes), 1);
    checkValue("Dravo_ReadI2C", Dravo_ReadI2C(0x10, 2, bytes), 1);
    checkValue("Dravo_WriteI2CWord", Dravo_WriteI2CWord(0x10, 2, words), 1);
    checkValue("Dravo_ReadI2CWord", Dravo_ReadI2CWord(0x10, 2, words), 1);
    checkValue("Dravo_WritePort", Dravo_WritePort(5, 0xA5), 1);
    checkValue("Dravo_ReadPort", Dravo_ReadPort(5), -1);
    checkValue("Dravo_Write_Word_ToBuffer", Dravo_Write_Word_ToBuffer(0, 1), 1);
    checkValue("Dravo_Read_Word_FromBuffer", Dravo_Read_Word_FromBuffer(0, 2, words), 1);
    checkValue("Dravo_Write_I2C_FromBuffer", Dravo_Write_I2C_FromBuffer(0x40, 2), 1);
    checkValue("Dravo_Read_I2C_ToBuffer", Dravo_Read_I2C_ToBuffer(0x10, 3), 1);
    checkValue("Dravo_Write_SPI_DWORD", Dravo_Write_SPI_DWORD(0xABCD1230u), 1);
    checkValue("Dravo_Read_SPI_DWORD", Dravo_Read_SPI_DWORD(0x123), 1);
    /* No interface of the class is known, so it tries to install; a failed
     * installation still ends the scan: 0. */
    checkValue("Dravo_Install", Dravo_Install(kBaseDir), 0);
    checkValue("Dravo_CloseUsbDevice", Dravo_CloseUsbDevice(), 1);
}

#ifdef _WIN32
static int attachSimulatedBoard(void) {
    typedef int(__cdecl * AttachFunction)(void);
    HMODULE attach = LoadLibraryA("BrelDravoSimAttach.dll");
    AttachFunction attachBoard;
    if (attach == NULL) {
        printf("FAILED loading BrelDravoSimAttach.dll: error %lu\n", GetLastError());
        return 0;
    }
    attachBoard = (AttachFunction)(void (*)(void))GetProcAddress(attach, "BrelDravoSim_attach");
    if (attachBoard == NULL || attachBoard() != 0) {
        printf("FAILED putting the simulated board behind BrelDravo.dll\n");
        return 0;
    }
    return 1;
}
#else
static int attachSimulatedBoard(void) {
    printf("FAILED --attach: only on Windows\n");
    return 0;
}
#endif

int main(int argc, char** argv) {
    const int attach = hasArgument(argc, argv, "--attach");
    const int board = attach || hasArgument(argc, argv, "--board");
    /* Each check's line as it happens, between the lines the simulator and
       the library write on their own streams, also through a pipe. */
    setvbuf(stdout, NULL, _IONBF, 0);
    if (attach && !attachSimulatedBoard()) return 100;

    if (board)
        checkOnBoard();
    else
        checkWithoutBoard();
    /* Without the INF files both fail, board or not (a box tells the user). */
    checkValue("Dravo_ForceInstall", Dravo_ForceInstall(kBaseDir), 1);
    checkValue("Dravo_Install_brel_driver", Dravo_Install_brel_driver(kBaseDir), 1);

    printf("%s\n", failures == 0 ? "all checks passed" : "some checks FAILED");
    return failures;
}
