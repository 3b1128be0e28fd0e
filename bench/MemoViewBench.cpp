// The memo view with generated texts up to the largest amount: every step a user can take
// (show a new text, jump to the end, page, drag the thumb) followed by the repaint it causes.

#include "FillText.h"
#include "MemoView.h"
#include "Proc.h"
#include "SourceText.h"
#include "WidgetSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unistd.h>

namespace {

double ResidentMiB() {
    return ProcBytes(0, "status", "VmRSS") / (1024.0 * 1024.0);
}

// One text at a time: the largest alone takes 2 GiB. The cases run size by size, so each
// text is made once.
String Text;

void UseText(std::int32_t Amount) {
    if (Text.Length() == std::size_t(Amount))
        return;
    Text = String();
    Text = GenerateFillText(SourceText, Amount);
}

// The view as the window shows it: the display memo's size and font.
struct TShownView {
    TMemoView View;
    TShownView() {
        QFont Font(QStringLiteral("Tahoma"));
        Font.setPixelSize(11);
        View.setFont(Font);
        View.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        View.resize(398, 259);
        View.show();
        QApplication::processEvents();
        View.Host().SetText(Text);
        Paint();
    }
    void Paint() { View.viewport()->repaint(); }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QKeyEvent Press(QEvent::KeyPress, K, Mods);
        QApplication::sendEvent(&View, &Press);
    }
};

// What a repaint alone costs: the floor under every case below.
void BM_PaintOnly(benchmark::State& State) {
    TShownView Shown;
    Shown.View.Host().ScrollToOffset(qsizetype(Text.Length()) / 2);
    for (auto _ : State)
        Shown.Paint();
}

void BM_SetTextAndPaint(benchmark::State& State) {
    TShownView Shown;
    const double Before = ResidentMiB();
    for (auto _ : State) {
        Shown.View.Host().SetText(String());
        Shown.View.Host().SetText(Text);
        Shown.Paint();
    }
    State.counters["extra_MiB"] = ResidentMiB() - Before;
}

void BM_ScrollToEnd(benchmark::State& State) {
    TShownView Shown;
    for (auto _ : State) {
        State.PauseTiming();
        Shown.Key(Qt::Key_Home, Qt::ControlModifier);
        Shown.Paint();
        State.ResumeTiming();
        Shown.Key(Qt::Key_End, Qt::ControlModifier);
        Shown.Paint();
    }
    if (Shown.View.Host().VisibleEnd() != qsizetype(Text.Length()))
        State.SkipWithError("the end is not shown");
}

void BM_PageDown(benchmark::State& State) {
    TShownView Shown;
    Shown.View.Host().ScrollToOffset(qsizetype(Text.Length()) / 2);
    for (auto _ : State) {
        Shown.Key(Qt::Key_PageDown);
        Shown.Paint();
        if (Shown.View.Host().VisibleEnd() == qsizetype(Text.Length())) {
            State.PauseTiming();
            Shown.View.Host().ScrollToOffset(qsizetype(Text.Length()) / 2);
            State.ResumeTiming();
        }
    }
}

// Paging up from a place reached by a jump, where the lines above must first be found.
void BM_PageUpAfterJump(benchmark::State& State) {
    TShownView Shown;
    qsizetype Place = qsizetype(Text.Length()) / 3;
    for (auto _ : State) {
        State.PauseTiming();
        Place = (Place + 7919 * 1024) % qsizetype(Text.Length());
        Shown.View.Host().ScrollToOffset(Place);
        Shown.Paint();
        State.ResumeTiming();
        Shown.Key(Qt::Key_PageUp);
        Shown.Paint();
    }
}

// Line by line upwards for a long way: now and then a new stretch above is laid out.
void BM_LineUp(benchmark::State& State) {
    TShownView Shown;
    Shown.View.Host().ScrollToEnd();
    for (auto _ : State) {
        Shown.View.Host().ScrollLines(-1);
        Shown.Paint();
        if (Shown.View.Host().TopOffset() == 0) {
            State.PauseTiming();
            Shown.View.Host().ScrollToEnd();
            State.ResumeTiming();
        }
    }
}

void BM_DragToMiddle(benchmark::State& State) {
    TShownView Shown;
    QScrollBar* Bar = Shown.View.verticalScrollBar();
    bool Upper = false;
    for (auto _ : State) {
        Upper = !Upper;
        Bar->setSliderDown(true);
        Bar->setSliderPosition(Upper ? Bar->maximum() / 2
                                     : Bar->maximum() / 2 + Bar->maximum() / 7);
        Shown.Paint();
        Bar->setSliderDown(false);
    }
}

// The view's own work without the repaint: finding the lines, moving the scroll bar.
void BM_ScrollToEndLayoutOnly(benchmark::State& State) {
    TShownView Shown;
    for (auto _ : State) {
        Shown.View.Host().ScrollToTop();
        Shown.View.Host().ScrollToEnd();
    }
}

void BM_JumpLayoutOnly(benchmark::State& State) {
    TShownView Shown;
    qsizetype Place = qsizetype(Text.Length()) / 3;
    for (auto _ : State) {
        Place = (Place + 7919 * 1024) % qsizetype(Text.Length());
        Shown.View.Host().ScrollToOffset(Place);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // The texts live where the program's do.
    SetProcessTextMemory(WidgetSet().TextMemory());
    benchmark::Initialize(&argc, argv);

    using TCase = void (*)(benchmark::State&);
    const std::pair<const char*, TCase> Cases[] = {
        {"BM_PaintOnly", BM_PaintOnly},
        {"BM_SetTextAndPaint", BM_SetTextAndPaint},
        {"BM_ScrollToEnd", BM_ScrollToEnd},
        {"BM_PageDown", BM_PageDown},
        {"BM_PageUpAfterJump", BM_PageUpAfterJump},
        {"BM_LineUp", BM_LineUp},
        {"BM_DragToMiddle", BM_DragToMiddle},
        {"BM_ScrollToEndLayoutOnly", BM_ScrollToEndLayoutOnly},
        {"BM_JumpLayoutOnly", BM_JumpLayoutOnly}};
    for (const std::int32_t Amount : {1000000, 100000000, 2147483647})
        for (const auto& [Name, Case] : Cases)
            benchmark::RegisterBenchmark((Name + ("/" + std::to_string(Amount))).c_str(),
                                         [Amount, Case](benchmark::State& State) {
                                             UseText(Amount);
                                             Case(State);
                                         })
                ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    Text = String();
    benchmark::Shutdown();
    return 0;
}
