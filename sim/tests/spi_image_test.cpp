// SPI registers from a register image hold all 32 bits, as the library's
// read gives them back.
#include <cstdint>
#include <string>

#include "sim_fixture.h"
#include "sim_test.h"

namespace {

using SpiImage = SimTest;

TEST_F(SpiImage, ValuesWithBit31ReadBackWhole) {
    // The first row starts at register 0, so its sixth to eighth columns are registers 5 to 7; the
    // second row starts at register 8.
    const ImageFile image("spi-readback.txt",
                          "SPI registers 0x0000 to 0x000f\n"
                          "0000: 00000000 00000000 00000000 00000000 00000000 80000001 -------- "
                          "fedcba98\n"
                          "0008: ffffffff 7fffffff\n");
    // Set before the load: the dashes in the image leave register 6 as it was.
    sim::setSpiRegister(6, 0x12345678);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    openBoard();
    struct Expected {
        int reg;
        uint32_t value;
    };
    // The read returns an int, so values with bit 31 set are compared as unsigned.
    for (const Expected& e :
         {Expected{5, 0x80000001u}, Expected{6, 0x12345678u}, Expected{7, 0xFEDCBA98u},
          Expected{8, 0xFFFFFFFFu}, Expected{9, 0x7FFFFFFFu}})
        EXPECT_EQ(static_cast<uint32_t>(Dravo_Read_SPI_DWORD(e.reg)), e.value)
            << "SPI register " << e.reg;
}

}  // namespace
