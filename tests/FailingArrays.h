#pragma once

// While set, arrays larger than a megabyte are refused, as a machine out of memory would refuse
// them: a test program built with FailingArrays.cpp has every operator new[] go through it.
// The program's texts are arrays of characters.
extern bool RefuseLargeArrays;
