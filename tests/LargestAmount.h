#pragma once

#include <cstdint>

// The largest amounts the tests give the program. The 64-bit program holds every amount. The
// 32-bit one, large-address aware, holds a text as large as its largest free block of address
// space: under Wine that block lies above 2 GiB, and the program holds 1,974,300,000 to
// 1,975,100,000 characters, the block's end moving with where Linux maps Wine's own libraries. Its
// tests take amounts a margin away on either side of that.
constexpr std::int32_t LargestAmountOf32BitProgram = 1'950'000'000;
constexpr bool ProgramIs32Bit = sizeof(void*) == 4;
constexpr std::int32_t LargestAmountHeld =
    ProgramIs32Bit ? LargestAmountOf32BitProgram : 2'147'483'647;
// Amounts that the 32-bit program has no room for (the 64-bit one has room for every amount).
constexpr std::int32_t AmountsWithoutRoom[] = {2'000'000'000, 2'147'483'647};
// The clipboard's copy of a text is a second block of the text's size. Beside the 32-bit
// program's text, under Wine, it has room up to about 1,035,200,000 characters (the next largest
// free block; the same in four runs): above that the program shows the text but says it is too
// large for the clipboard. Wine's clipboard takes up to 2,147,414,015 characters from either
// program.
constexpr std::int32_t LargestAmountReadWhole = ProgramIs32Bit ? 1'000'000'000 : 2'147'414'015;
// Amounts on either side of that.
constexpr std::int32_t AmountsOfferedAndNot[] = {
    1'000'000'000, ProgramIs32Bit ? 1'500'000'000 : 2'147'483'647, LargestAmountHeld};
