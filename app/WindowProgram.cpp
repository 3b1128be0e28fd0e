#include "WindowProgram.h"

#include "uF_lorem.h"

extern "C" __attribute__((visibility("default"))) int LoremFillerWindow(int Argc, char** Argv) {
    Application->Initialize(Argc, Argv);
    Application->SetTitle("Lorem Filler");
    Application->CreateForm(frmLorem);
    Application->Run();
    return 0;
}
