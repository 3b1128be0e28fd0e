// The Generate command as a user meets it: from the click on the button to the text shown in
// the display memo and owned on the clipboard, on the real window. Beside it, in the same run,
// the cheapest way to produce as many bytes: a fresh block of memory written once.
//
// BM_ClickToReady times the click alone; every iteration also times one fresh write of the same
// size just before it, so "ratio" compares the two under the same conditions. "peak_per_N" is
// the highest resident memory during the click above what was resident before it, over N;
// "hwm_per_N" the process's whole peak resident memory over N, and "pss_per_N" its proportional
// share once the text is shown (a text mapped from one repeated block counts its pages once
// there, and once for each place they are mapped in the resident size). Every iteration after
// the first is a Generate again at the same amount. GenerateFromOutside.cpp times the program
// from outside.

#include "FillText.h"
#include "FreshWrite.h"
#include "MemoView.h"
#include "Proc.h"
#include "QtHandle.h"
#include "SourceText.h"
#include "uF_lorem.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

QWidget* Widget(const TControl* Control) {
    return QtWidget(Control->Handle());
}

TMemoView* Display() {
    return static_cast<TMemoView*>(Widget(frmLorem->mmoLorem));
}

// The click, the repaint of the display it asks for, and a look at the clipboard.
double ClickToReady(benchmark::State& State, std::int32_t Amount) {
    frmLorem->edtAmount->SetValue(Amount);
    const auto Start = TClock::now();
    QTest::mouseClick(Widget(frmLorem->btnGenerate), Qt::LeftButton);
    Display()->viewport()->repaint();
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    const auto End = TClock::now();
    const QByteArray Owned = Data ? Data->data(QStringLiteral("text/plain")) : QByteArray();
    if (frmLorem->mmoLorem->Text().Length() != std::size_t(Amount) ||
        Owned.constData() != frmLorem->mmoLorem->Text().Data())
        State.SkipWithError("the text is not shown or not on the clipboard");
    return Seconds(Start, End);
}

void BM_ClickToReady(benchmark::State& State) {
    const auto Amount = static_cast<std::int32_t>(State.range(0));
    double Baseline = 0, Click = 0, Peak = 0, Whole = 0, Share = 0;
    for (auto _ : State) {
        State.PauseTiming(); // the CPU column stays the click's own
        Baseline += FreshWrite(std::size_t(Amount));
        ResetPeakMemory(0);
        const double Before = ProcBytes(0, "status", "VmRSS");
        State.ResumeTiming();
        const double Time = ClickToReady(State, Amount);
        Whole = std::max(Whole, ProcBytes(0, "status", "VmHWM"));
        Peak = std::max(Peak, Whole - Before);
        Share = std::max(Share, ProcBytes(0, "smaps_rollup", "Pss"));
        Click += Time;
        State.SetIterationTime(Time);
    }
    using benchmark::Counter;
    State.counters["baseline_ms"] = Counter(Baseline * 1e3, Counter::kAvgIterations);
    State.counters["ratio"] = Baseline > 0 ? Click / Baseline : 0;
    State.counters["peak_MiB"] = Peak / (1024.0 * 1024.0);
    State.counters["peak_per_N"] = Peak / double(Amount);
    State.counters["hwm_per_N"] = Whole / double(Amount);
    State.counters["pss_per_N"] = Share / double(Amount);
    State.SetBytesProcessed(State.iterations() * State.range(0));
    // One program for every amount: its first click here follows the amounts before.
    State.SetLabel("one program, after the smaller amounts");
}

void BM_FreshMemoryWrite(benchmark::State& State) {
    const auto Length = static_cast<std::size_t>(State.range(0));
    for (auto _ : State)
        State.SetIterationTime(FreshWrite(Length));
    State.SetBytesProcessed(State.iterations() * State.range(0));
}

// Moving through the largest text once it is shown, as a user would next.
void GenerateOnce(benchmark::State& State, std::int32_t Amount) {
    if (frmLorem->mmoLorem->Text().Length() != std::size_t(Amount))
        ClickToReady(State, Amount);
    Display()->setFocus();
}

void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::keyClick(Display(), K, Mods);
    Display()->viewport()->repaint();
}

void BM_ScrollToEnd(benchmark::State& State) {
    GenerateOnce(State, std::int32_t(State.range(0)));
    for (auto _ : State) {
        State.PauseTiming();
        Key(Qt::Key_Home, Qt::ControlModifier);
        State.ResumeTiming();
        Key(Qt::Key_End, Qt::ControlModifier);
    }
    if (Display()->Host().VisibleEnd() != State.range(0))
        State.SkipWithError("the end is not shown");
}

void BM_PageDown(benchmark::State& State) {
    GenerateOnce(State, std::int32_t(State.range(0)));
    Display()->Host().ScrollToOffset(State.range(0) / 2);
    for (auto _ : State) {
        Key(Qt::Key_PageDown);
        if (Display()->Host().VisibleEnd() == State.range(0)) {
            State.PauseTiming();
            Display()->Host().ScrollToOffset(State.range(0) / 2);
            State.ResumeTiming();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize(argc, argv);
    Application->SetTitle("Lorem Filler");
    Application->CreateForm(frmLorem);
    frmLorem->Show();
    QApplication::processEvents();

    // The presets, then the large amounts.
    for (const std::int64_t Amount :
         {100LL, 500LL, 5000LL, 10000LL, 50000LL, 100000000LL, 1000000000LL, 2147483647LL}) {
        const bool Large = Amount >= 100000000;
        auto* Click = benchmark::RegisterBenchmark("BM_ClickToReady", BM_ClickToReady);
        auto* Fresh = benchmark::RegisterBenchmark("BM_FreshMemoryWrite", BM_FreshMemoryWrite);
        for (auto* B : {Click, Fresh})
            B->Arg(Amount)->UseManualTime()->Unit(benchmark::kMillisecond);
        // Each click there is paused for a fresh write of its size, which takes far longer than
        // a click on a mapped text: a fixed count, the first of them the first Generate.
        if (Large) {
            Click->Iterations(10);
            Fresh->MinTime(2.0);
        }
    }
    benchmark::RegisterBenchmark("BM_ScrollToEnd", BM_ScrollToEnd)
        ->Arg(2147483647)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PageDown", BM_PageDown)
        ->Arg(2147483647)
        ->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application->Finalize();
    return 0;
}
