/*
 * BrelDravo: host-side access to the USB evaluation board.
 *
 * One process-wide board connection. Calls must not overlap: a host that
 * calls from several threads serialises its calls itself.
 *
 * Unless said otherwise a Dravo_ function returns 0 on success and 1 on
 * failure. A parameter narrower than 32 bits is used only in its low 8 or 16
 * bits; wider arguments are cut silently. A transfer of several items sends
 * one request per item in ascending order and stops at the first failure;
 * whatever was sent or stored before stays. A count of 0 or less means no
 * items. A null array with a positive count is refused (result 1, nothing
 * sent).
 */
#ifndef BRELDRAVO_H
#define BRELDRAVO_H

#if defined(_WIN32)
#if defined(BRELDRAVO_BUILDING)
#define BRELDRAVO_API
#else
#define BRELDRAVO_API __declspec(dllimport)
#endif
#define BRELDRAVO_CALL __cdecl
#else
#define BRELDRAVO_API __attribute__((visibility("default")))
#define BRELDRAVO_CALL
#endif

/* Microsoft's compiler (and clang-cl) links the import library BrelDravo.lib
 * without being told: the host names it neither on the command line nor in
 * its project. A host that names its libraries itself defines
 * BRELDRAVO_NO_AUTOLINK before including this header. */
#if defined(_MSC_VER) && !defined(BRELDRAVO_NO_AUTOLINK) && !defined(BRELDRAVO_BUILDING)
#pragma comment(lib, "BrelDravo.lib")
#endif

/* --- Defaults ------------------------------------------------------------ */

/* The I2C hardware address every successful open sets (its low byte is the
 * high byte of the I2C address word), and the device address at load (the
 * word's low byte): the default target is 0xA003. */
#define BRELDRAVO_DEFAULT_HW_ADDRESS 0xA0
#define BRELDRAVO_DEFAULT_DEVICE_ADDRESS 0x03

/* The device-interface classes of the board's kernel driver: the debug build
 * of the library scans for the first, the release build for the second. Each
 * is given once, as the eleven hex fields of its text, to a macro M of the
 * host's choice; the two below give the registry's text and an initialiser
 * of the platform's GUID record:
 *   BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_TEXT)
 *       "{00873FE0-61A9-11D2-AB5F-01C150B2738C}"
 *   const GUID debugClass = BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_INIT); */
#define BRELDRAVO_DEBUG_BOARD_CLASS(M) M(00873FE0, 61A9, 11D2, AB, 5F, 01, C1, 50, B2, 73, 8C)
#define BRELDRAVO_RELEASE_BOARD_CLASS(M) M(00873FE0, 61A9, 11D2, AB, 5F, 01, C2, 50, B2, 73, 70)
#define BRELDRAVO_GUID_TEXT(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    "{" #d1 "-" #d2 "-" #d3 "-" #b0 #b1 "-" #b2 #b3 #b4 #b5 #b6 #b7 "}"
#define BRELDRAVO_GUID_INIT(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)                            \
    {                                                                                              \
        0x##d1, 0x##d2, 0x##d3, { 0x##b0, 0x##b1, 0x##b2, 0x##b3, 0x##b4, 0x##b5, 0x##b6, 0x##b7 } \
    }

/* --- Limits -------------------------------------------------------------- */

/* The longest path, in characters, that the driver installs hand on: the
 * Driver folder (baseDir "\Driver") and the INF path (that folder, "\", the
 * INF's name). A longer one is refused: nothing is installed and the install
 * error box shows "Error 206". */
#define BRELDRAVO_MAX_PATH 511

/* A scan of the board's class (the open, Dravo_Install) gives up after this
 * many member indexes in a row fail with an error other than end of list. */
#define BRELDRAVO_MAX_FAILING_INDEXES 256

#ifdef __cplusplus
/* A class without members; nothing in the library uses it. */
class BRELDRAVO_API CBrelDravo {
public:
    /* Does nothing. The DLL's export also returns the object's address, in
     * EAX/RAX, as callers built for Microsoft's C++ ABI expect. */
    CBrelDravo();
    /* Copies nothing; returns *this. */
    CBrelDravo& operator=(const CBrelDravo&);
};

/* Returns 42 on every call. Its convention is named, as the Dravo_ functions'
 * are, so a host built with another default (cl /Gz, /Gv) links it. */
BRELDRAVO_API int BRELDRAVO_CALL fnBrelDravo();

/* A variable for the host; 0 at load, never touched by the library. */
extern BRELDRAVO_API int nBrelDravo;

extern "C" {
#endif

/* --- Connection ---------------------------------------------------------- */

/* Opens the first present board interface that opens (closing any board
 * already open first) and resets the I2C hardware address to 0xA0. Prints
 * "Attempting to open ..." lines and then "DeviceName = (...)" or, without a
 * line end, "Failed to open (...) = <last error>". 0 opened; 1 none opened. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_OpenUsbDevice(void);

/* Closes the open board. 0 closed; 1 no board was open. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_CloseUsbDevice(void);

/* --- I2C registers --------------------------------------------------------
 * The I2C address word is (hwAddress low byte << 8) | deviceAddress. */

/* Stores hwAddress whole and the low 8 bits of deviceAddress. Sends nothing,
 * needs no board. Always 0. A later successful open resets hwAddress to 0xA0. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_SetI2CDeviceAddress(int hwAddress,
                                                           unsigned char deviceAddress);

/* Sends the low 16 bits of the stored hardware address to the board. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_SetI2CHWAddress(void);

/* Writes count bytes from data to registers regAddress, regAddress+1, ...
 * (low 16 bits, wrapping at 0xFFFF). 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_WriteI2C(int regAddress, int count,
                                                const unsigned char* data);

/* Reads count byte registers from regAddress on into data[0..count-1]; on
 * failure the entries before the failing one are filled. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_ReadI2C(int regAddress, int count, unsigned char* data);

/* Sends the word setup, then writes count 16-bit registers from words. With
 * count 0 or less only the setup is sent. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_WriteI2CWord(int regAddress, int count,
                                                    const unsigned short* words);

/* Sends the word setup, then reads count 16-bit registers into words. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_ReadI2CWord(int regAddress, int count,
                                                   unsigned short* words);

/* --- Ports, board buffer, SPI ------------------------------------------- */

/* Writes the byte value to port. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_WritePort(unsigned short port, unsigned char value);

/* Reads port. The byte read, 0 to 255; -1 on failure. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_ReadPort(unsigned short port);

/* Writes word at position bufIndex of the board buffer. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Write_Word_ToBuffer(unsigned short bufIndex,
                                                           unsigned short word);

/* Reads count words of the board buffer from bufIndex on (wrapping at
 * 0xFFFF) into words. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Read_Word_FromBuffer(int bufIndex, int count,
                                                            unsigned short* words);

/* Has the board write the I2C target from its buffer; indexHigh and indexLow
 * (low 8 bits of each) form the 16-bit index of the move. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Write_I2C_FromBuffer(int indexHigh, unsigned char indexLow);

/* Has the board read the I2C target into its buffer; arguments as above. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Read_I2C_ToBuffer(int indexHigh, unsigned char indexLow);

/* Sends the 32-bit word dword over SPI. 0/1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Write_SPI_DWORD(unsigned int dword);

/* Reads SPI register regNumber (low 12 bits). The 32-bit value read, or 1 on
 * failure: a result of 1 may also be a register that reads 1. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Read_SPI_DWORD(int regNumber);

/* --- Driver installation -------------------------------------------------
 * baseDir: the directory holding the Driver folder, used as given (no
 * separator added or removed). Failures show an "Driver Install Error!" box. */

/* Installs baseDir\Driver\BrelDravo.inf. 0 installed; 1 failed. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_ForceInstall(const char* baseDir);

/* Installs baseDir\Driver\BrelDravo.inf only if the system knows no
 * interface of the board's class. 0 when the scan ended (installed or not,
 * failed or not); 1 when the scan had to be given up, nothing installed. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Install(const char* baseDir);

/* Installs baseDir\Driver\Tarnel.inf (the firmware loader) and on success
 * shows the next steps in a "Driver Install" box. 0 installed; 1 failed. */
BRELDRAVO_API int BRELDRAVO_CALL Dravo_Install_brel_driver(const char* baseDir);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* BRELDRAVO_H */
