#include "uF_lorem.h"

int main(int argc, char** argv) {
    Application->Initialize(argc, argv);
    Application->SetTitle("Lorem Filler");
    Application->CreateForm(frmLorem);
    Application->Run();
    return 0;
}
