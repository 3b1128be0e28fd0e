// The program as lorem-filler.exe is (the same window, started the same way), with one addition
// for wine_generate_bench, which clicks Generate from outside: the same process also makes fresh
// writes of memory, the measure Generate is held against, when asked on its standard input.
// Each line read there is an amount N; the answer, on standard output, is the seconds that a
// fresh write of N bytes took in this process, written once the window's thread is idle (a click
// handled before is over).

// Before <windows.h>, whose macros rename some of the front end's names.
#include "uF_lorem.h"

#include "FreshWrite.h"
#include "Win32Windows.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

DWORD WINAPI AnswerFreshWrites(void*) {
    HANDLE In = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE Out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string Line;
    char Byte;
    DWORD Read = 0;
    while (ReadFile(In, &Byte, 1, &Read, nullptr) && Read == 1) {
        if (Byte != '\n') {
            Line += Byte;
            continue;
        }
        const auto Amount = std::size_t(std::strtoull(Line.c_str(), nullptr, 10));
        Line.clear();
        if (frmLorem)
            SendMessageW(Win32Window(frmLorem->Handle()), WM_NULL, 0, 0);
        char Answer[64];
        try {
            std::snprintf(Answer, sizeof Answer, "%.9f\n", FreshWrite(Amount));
        } catch (const std::bad_alloc&) {
            std::snprintf(Answer, sizeof Answer, "-1\n");
        }
        DWORD Written = 0;
        WriteFile(Out, Answer, DWORD(std::strlen(Answer)), &Written, nullptr);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Application->Initialize(argc, argv);
    Application->SetTitle("Lorem Filler");
    Application->CreateForm(frmLorem);
    if (HANDLE Thread = CreateThread(nullptr, 0, AnswerFreshWrites, nullptr, 0, nullptr))
        CloseHandle(Thread);
    Application->Run();
    return 0;
}
