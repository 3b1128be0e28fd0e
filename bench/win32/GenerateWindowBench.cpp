// The Generate command of the Windows program as a user meets it, under Wine: from the click
// on the button to the text painted in the display memo and offered on the clipboard, on the
// real window. Beside it, in the same process, the cheapest way to produce as many bytes: a
// fresh block of memory written once. Each case runs for a least time (TimingLoop.h).
//
// BM_ClickToReady times the click alone; every iteration also times one fresh write of the same
// size just before it, so "ratio" compares the two under the same conditions ("baseline_ms" is
// the write's mean).
//   generate_window_bench [--benchmark_filter=REGEX]

// Before <windows.h>, whose macros rename some of the front end's names.
#include "uF_lorem.h"

#include "FreshWrite.h"
#include "LargestAmount.h"
#include "TimingLoop.h"
#include "Win32MemoWindow.h"
#include "Win32Windows.h"
#include "win32/ShownBoxes.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

HWND W(const TControl* Control) {
    return Win32Window(Control->Handle());
}

bool OwnWindow(HWND Window) {
    DWORD Process = 0;
    return Window && GetWindowThreadProcessId(Window, &Process) && Process == GetCurrentProcessId();
}

// What the error box would have shown during the click, if anything.
// The error boxes the program shows, read and answered.
TShownBoxes* Shown = nullptr;

// The click, the painting it asks for, and a look at the clipboard.
double ClickToReady(TState& State, std::int32_t Amount) {
    frmLorem->edtAmount->SetValue(Amount);
    HWND Display = W(frmLorem->mmoLorem);
    const std::size_t BoxesBefore = Shown->Boxes.size();
    const auto Start = TClock::now();
    SendMessageW(W(frmLorem->btnGenerate), BM_CLICK, 0, 0);
    RedrawWindow(W(frmLorem), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const bool Offered = OwnWindow(GetClipboardOwner()) && IsClipboardFormatAvailable(CF_TEXT);
    const auto End = TClock::now();
    if (Shown->Boxes.size() > BoxesBefore) {
        static std::string Message;
        Message = "the error box: " + Shown->Boxes.back().Text;
        State.SkipWithError(Message.c_str());
    } else if (frmLorem->mmoLorem->Text().Length() != std::size_t(Amount) || !Offered)
        State.SkipWithError("the text is not shown or not on the clipboard");
    else if (GetUpdateRect(Display, nullptr, FALSE))
        State.SkipWithError("the display is not painted");
    else if (TWin32MemoWindow::FromHandle(Display)->Host().VisibleEnd() <= 0)
        State.SkipWithError("the display shows no text");
    return Seconds(Start, End);
}

// Takes the clipboard from the program, which lets go of the text it offered.
void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

// Lets go of the text shown and offered, as the click itself does first: the 32-bit program has
// room for one largest text only, the fresh write's or the click's.
void LetGoOfTheText() {
    frmLorem->mmoLorem->SetText("");
    frmLorem->mmoTemp->SetText("");
    EmptyTheClipboard();
}

// The mean time of the fresh write, in ms, and the click's time over it.
struct TBaseline {
    double Ms = 0;
    double Ratio = 0;
};

TBaseline BM_ClickToReady(TState& State, std::int32_t Amount) {
    double Baseline = 0, Click = 0;
    while (State.KeepRunning()) {
        State.PauseTiming();
        LetGoOfTheText();
        try {
            Baseline += FreshWrite(std::size_t(Amount));
        } catch (const std::bad_alloc&) {
            State.SkipWithError("no memory for the fresh write");
            break;
        }
        State.ResumeTiming();
        Click += ClickToReady(State, Amount);
    }
    const auto Count = double(std::max<long>(1, State.Iterations()));
    return {Baseline * 1e3 / Count, Baseline > 0 ? Click / Baseline : 0.0};
}

} // namespace

int main(int argc, char** argv) {
    const std::regex Filter = BenchmarkFilter(argc, argv);
    Application->Initialize(argc, argv);
    Application->SetTitle("Lorem Filler");
    TShownBoxes Boxes;
    Shown = &Boxes;
    Application->CreateForm(frmLorem);
    frmLorem->Show();
    Win32ProcessMessages();

    std::printf("%-36s %14s %12s\n", "Benchmark", "Time", "Iterations");
    // The presets, then the large amounts.
    for (const std::int32_t Amount :
         {100, 500, 5000, 10000, 50000, 100000000, 1000000000, LargestAmountHeld}) {
        const std::string Name = "BM_ClickToReady/" + std::to_string(Amount);
        if (!std::regex_search(Name, Filter))
            continue;
        const bool Large = Amount >= 100000000;
        TState State(std::chrono::milliseconds(Large ? 2000 : 500), Large ? 3 : 1);
        const TBaseline Fresh = BM_ClickToReady(State, Amount);
        std::printf("%-36s %11.1f ms %12ld baseline_ms=%.1f ratio=%.3f", Name.c_str(),
                    State.MicrosecondsEach() / 1e3, State.Iterations(), Fresh.Ms, Fresh.Ratio);
        if (State.Error())
            std::printf(" ERROR: %s", State.Error());
        std::printf("\n");
        std::fflush(stdout);
        // Nothing of the text stays for the next amount.
        frmLorem->edtAmount->SetValue(0);
        SendMessageW(W(frmLorem->btnGenerate), BM_CLICK, 0, 0);
        EmptyTheClipboard();
    }
    delete frmLorem;
    frmLorem = nullptr;
    Application->Finalize();
    return 0;
}
