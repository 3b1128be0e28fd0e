// The Windows memo with generated texts up to the largest amount, under Wine: every step a user
// can take (show a new text, jump to the end, page, drag the thumb) followed by the repaint it
// causes, each case for half a second of measured time at least (TimingLoop.h).
//   memo_window_bench [--benchmark_filter=REGEX]

#include "FillText.h"
#include "LargestAmount.h"
#include "SourceText.h"
#include "TimingLoop.h"
#include "Win32MemoWindow.h"

#include <windows.h>

#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <string>

namespace {

double WorkingSetMiB() {
    PROCESS_MEMORY_COUNTERS Counters{};
    Counters.cb = sizeof Counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters);
    return double(Counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// One text at a time: the largest alone takes 2 GiB.
String Text;

// The display memo as the window shows it: its size and font, in a shown window; without its
// scroll bar, to tell the memo's own time from that of Wine drawing the bar.
struct TShownMemo {
    HWND Parent;
    HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, L"Tahoma");
    std::unique_ptr<TWin32MemoWindow> Memo;

    explicit TShownMemo(DWORD Bar = WS_VSCROLL)
        : Parent(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420,
                                 300, nullptr, nullptr, nullptr, nullptr)) {
        Memo = std::make_unique<TWin32MemoWindow>(Parent, WS_VISIBLE | Bar, WS_EX_CLIENTEDGE,
                                                  RECT{5, 5, 403, 264});
        Memo->SetFont(Font);
        Memo->Host().SetText(Text);
        Paint();
    }
    ~TShownMemo() {
        Memo.reset();
        DestroyWindow(Parent);
        DeleteObject(Font);
    }
    void Paint() { RedrawWindow(Memo->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    void Scroll(WORD Action) { SendMessageW(Memo->Handle(), WM_VSCROLL, Action, 0); }
    // The thumb let go at Value, as a drag ends.
    void ThumbTo(int Value) {
        SCROLLINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = SIF_POS;
        Info.nPos = Value;
        SetScrollInfo(Memo->Handle(), SB_VERT, &Info, FALSE);
        Scroll(SB_THUMBPOSITION);
    }
    int BarEnd() const {
        SCROLLINFO Info{};
        Info.cbSize = sizeof Info;
        Info.fMask = SIF_ALL;
        GetScrollInfo(Memo->Handle(), SB_VERT, &Info);
        return Info.nMax - int(Info.nPage) + 1;
    }
    TMemoPos Size() const { return TMemoPos(Text.Length()); }
};

void BM_PaintOnly(TState& State) {
    TShownMemo Shown;
    Shown.ThumbTo(Shown.BarEnd() / 2);
    while (State.KeepRunning())
        Shown.Paint();
}

void BM_SetTextAndPaint(TState& State) {
    TShownMemo Shown;
    const double Before = WorkingSetMiB();
    while (State.KeepRunning()) {
        Shown.Memo->Host().SetText(String());
        Shown.Memo->Host().SetText(Text);
        Shown.Paint();
    }
    State.ExtraMiB = WorkingSetMiB() - Before;
}

void ScrollToEnd(TState& State, DWORD Bar) {
    TShownMemo Shown(Bar);
    while (State.KeepRunning()) {
        State.PauseTiming();
        Shown.Scroll(SB_TOP);
        Shown.Paint();
        State.ResumeTiming();
        Shown.Scroll(SB_BOTTOM);
        Shown.Paint();
    }
    if (Shown.Memo->Host().VisibleEnd() != Shown.Size())
        State.SkipWithError("the end is not shown");
}

void BM_ScrollToEnd(TState& State) {
    ScrollToEnd(State, WS_VSCROLL);
}

void BM_ScrollToEndWithoutBar(TState& State) {
    ScrollToEnd(State, 0);
}

void PageDown(TState& State, DWORD Bar) {
    TShownMemo Shown(Bar);
    const auto ToMiddle = [&] { Shown.Memo->Host().Select(Shown.Size() / 2, 0); };
    ToMiddle();
    while (State.KeepRunning()) {
        Shown.Scroll(SB_PAGEDOWN);
        Shown.Paint();
        if (Shown.Memo->Host().VisibleEnd() == Shown.Size()) {
            State.PauseTiming();
            ToMiddle();
            State.ResumeTiming();
        }
    }
}

void BM_PageDown(TState& State) {
    PageDown(State, WS_VSCROLL);
}

void BM_PageDownWithoutBar(TState& State) {
    PageDown(State, 0);
}

// Paging up from a place reached by a jump, where the lines above must first be found.
void BM_PageUpAfterJump(TState& State) {
    TShownMemo Shown;
    std::int64_t Place = Shown.BarEnd() / 3;
    while (State.KeepRunning()) {
        State.PauseTiming();
        Place = (Place + 7919 * 1024) % Shown.BarEnd();
        Shown.ThumbTo(int(Place));
        Shown.Paint();
        State.ResumeTiming();
        Shown.Scroll(SB_PAGEUP);
        Shown.Paint();
    }
}

void BM_DragToMiddle(TState& State) {
    TShownMemo Shown;
    bool Upper = false;
    while (State.KeepRunning()) {
        Upper = !Upper;
        const int End = Shown.BarEnd();
        Shown.ThumbTo(Upper ? End / 2 : End / 2 + End / 7);
        Shown.Paint();
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::regex Filter = BenchmarkFilter(argc, argv);

    using TCase = void (*)(TState&);
    const std::pair<const char*, TCase> Cases[] = {
        {"BM_PaintOnly", BM_PaintOnly},
        {"BM_SetTextAndPaint", BM_SetTextAndPaint},
        {"BM_ScrollToEnd", BM_ScrollToEnd},
        {"BM_ScrollToEndWithoutBar", BM_ScrollToEndWithoutBar},
        {"BM_PageDown", BM_PageDown},
        {"BM_PageDownWithoutBar", BM_PageDownWithoutBar},
        {"BM_PageUpAfterJump", BM_PageUpAfterJump},
        {"BM_DragToMiddle", BM_DragToMiddle}};
    std::printf("%-36s %14s %12s\n", "Benchmark", "Time", "Iterations");
    for (const std::int32_t Amount : {1000000, 100000000, LargestAmountHeld}) {
        Text = String();
        for (const auto& [Name, Case] : Cases) {
            const std::string Full = Name + ("/" + std::to_string(Amount));
            if (!std::regex_search(Full, Filter))
                continue;
            if (Text.Length() != std::size_t(Amount)) {
                try {
                    Text = GenerateFillText(SourceText, Amount);
                } catch (const std::bad_alloc&) {
                    std::printf("%-36s no memory for the text\n", Full.c_str());
                    break;
                }
            }
            TState State;
            Case(State);
            std::printf("%-36s %11.1f us %12ld", Full.c_str(), State.MicrosecondsEach(),
                        State.Iterations());
            if (State.ExtraMiB >= 0)
                std::printf(" extra_MiB=%.1f", State.ExtraMiB);
            if (State.Error())
                std::printf(" ERROR: %s", State.Error());
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    Text = String();
    return 0;
}
