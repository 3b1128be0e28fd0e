#pragma once

#include <cstdint>

// The largest amounts the tests give the program. The 64-bit program holds every amount. The
// 32-bit one, large-address aware, holds a text as large as its largest free block of address
// space: under Wine that block lies above 2 GiB, and the program holds 1,974,100,000 to
// 1,974,900,000 characters, the block's end moving with where Linux maps Wine's own libraries. Its
// tests take amounts a margin away on either side of that.
constexpr std::int32_t LargestAmountOf32BitProgram = 1'950'000'000;
constexpr bool ProgramIs32Bit = sizeof(void*) == 4;
constexpr std::int32_t LargestAmountHeld =
    ProgramIs32Bit ? LargestAmountOf32BitProgram : 2'147'483'647;
// Amounts that the 32-bit program has no room for (the 64-bit one has room for every amount).
constexpr std::int32_t AmountsWithoutRoom[] = {2'000'000'000, 2'147'483'647};
