// The export table of BrelDravo.dll in export order (ordinal = position + 1),
// with the C++ names of this process's architecture.
#pragma once

#include <string>
#include <vector>

constexpr bool k64Bit = sizeof(void*) == 8;

inline const std::vector<std::string> kExportTable = {
    k64Bit ? "??0CBrelDravo@@QEAA@XZ" : "??0CBrelDravo@@QAE@XZ",
    k64Bit ? "??4CBrelDravo@@QEAAAEAV0@AEBV0@@Z" : "??4CBrelDravo@@QAEAAV0@ABV0@@Z",
    "?fnBrelDravo@@YAHXZ",
    "?nBrelDravo@@3HA",
    "Dravo_CloseUsbDevice",
    "Dravo_ForceInstall",
    "Dravo_Install",
    "Dravo_Install_brel_driver",
    "Dravo_OpenUsbDevice",
    "Dravo_ReadI2C",
    "Dravo_ReadI2CWord",
    "Dravo_ReadPort",
    "Dravo_Read_I2C_ToBuffer",
    "Dravo_Read_SPI_DWORD",
    "Dravo_Read_Word_FromBuffer",
    "Dravo_SetI2CDeviceAddress",
    "Dravo_SetI2CHWAddress",
    "Dravo_WriteI2C",
    "Dravo_WriteI2CWord",
    "Dravo_WritePort",
    "Dravo_Write_I2C_FromBuffer",
    "Dravo_Write_SPI_DWORD",
    "Dravo_Write_Word_ToBuffer",
};
inline const std::string& kConstructorExport = kExportTable[0];
inline const std::string& kAssignExport = kExportTable[1];
inline const std::string& kFunctionExport = kExportTable[2];
inline const std::string& kVariableExport = kExportTable[3];
