#include "WindowProgram.h"

#include "uF_lorem.h"

#ifdef _WIN32
#define LOREM_ENTRY
#else
// The one name the program finds in the shared object.
#define LOREM_ENTRY __attribute__((visibility("default")))
#endif

extern "C" LOREM_ENTRY int LoremFillerWindow(int Argc, char** Argv) {
    Application->Initialize(Argc, Argv);
    Application->SetTitle("Lorem Filler");
    Application->CreateForm(frmLorem);
    Application->Run();
    return 0;
}
