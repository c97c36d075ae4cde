/*
 * Gives the release configuration its value of the board's interface class GUID.
 */
#include "connection/board_interface.h"

extern const GUID BOARD_INTERFACE_GUID = BRELDRAVO_RELEASE_BOARD_CLASS(BRELDRAVO_GUID_INIT);
