/*
 * Measures how long a program takes from its start until its window is mapped, on an X server and
 * window manager that the session owns. The constructor sets up what every later call shares: the
 * display, one connection listening on the root window, the pid atom and the child environment.
 * Each start launches a program, matches the root's map events to that program's process group,
 * then stops it, so only one measured program runs at a time. The benchmark loop runs the program
 * and the bare window in pairs and reports medians.
 */
#include "StartupSession.h"

#include "Desktop.h"
#include "Proc.h"
#include "Wait.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

template <class T> using TReply = std::unique_ptr<T, decltype(&std::free)>;

// XCB returns replies and events as malloc'd blocks that the caller must free. A null reply is
// fine here, as unique_ptr then calls no deleter.
template <class T> TReply<T> Owned(T* Reply) {
    return TReply<T>(Reply, &std::free);
}

} // namespace

TStartupSession::TStartupSession() {
    for (const char* Sub : {"config", "data", "runtime"})
        fs::create_directories(FDir.Path() + "/" + Sub);
    fs::permissions(FDir.Path() + "/runtime", fs::perms::owner_all);

    // The server comes first because it fills in FDisplay, which the window manager, the
    // connection and FEnv all use.
    FServer = StartXvfb({}, FDir.Path() + "/xvfb.log", FDisplay);
    FManager = StartWindowManager({}, FDisplay, FDir.Path(), FDir.Path() + "/wm.log");
    FConnection = xcb_connect(FDisplay.c_str(), nullptr);
    if (xcb_connection_has_error(FConnection))
        throw std::runtime_error("cannot connect to Xvfb on " + FDisplay);
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
    FPidAtom = Atom("_NET_WM_PID");
    // This mask reports the mapping of the root's direct children, which under a reparenting
    // window manager are frames and not the programs' own windows.
    const std::uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(FConnection, FRoot, XCB_CW_EVENT_MASK, &Mask);
    // Start polls for events without flushing, so a mask left in the output buffer would never
    // reach the server while it waits.
    xcb_flush(FConnection);

    const std::string& Dir = FDir.Path();
    FEnv = {"PATH=/usr/local/bin:/usr/bin:/bin",
            "DISPLAY=" + FDisplay,
            "HOME=" + Dir + "/home",
            "LANG=C.UTF-8",
            "XDG_CONFIG_HOME=" + Dir + "/config",
            "XDG_DATA_HOME=" + Dir + "/data",
            "XDG_CACHE_HOME=" + Dir + "/cache",
            "XDG_RUNTIME_DIR=" + Dir + "/runtime"};
}

TStartupSession::~TStartupSession() {
    if (FConnection)
        xcb_disconnect(FConnection);
    FManager.Stop();
    FServer.Stop();
}

xcb_atom_t TStartupSession::Atom(const char* Name) {
    const auto Reply = Owned(xcb_intern_atom_reply(
        FConnection, xcb_intern_atom(FConnection, false, std::strlen(Name), Name), nullptr));
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Depth is the number of levels still to be searched below Window; at 0 only the window's own
// property is read. The search goes downwards because a frame does not carry the program's pid,
// while the client window inside it can.
bool TStartupSession::Belongs(xcb_window_t Window, pid_t Group, int Depth) {
    const auto Reply = Owned(xcb_get_property_reply(
        FConnection,
        xcb_get_property(FConnection, false, Window, FPidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // A missing property has length 0, so only a single 32-bit value is read as a pid.
    if (Reply && xcb_get_property_value_length(Reply.get()) == 4) {
        const auto Pid = pid_t(*static_cast<std::uint32_t*>(xcb_get_property_value(Reply.get())));
        // The group test also accepts a window made by a child process of the started program. A
        // pid that no longer exists gives -1 and does not match.
        if (Pid == Group || getpgid(Pid) == Group)
            return true;
    }
    if (Depth == 0)
        return false;
    const auto Tree =
        Owned(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, Window), nullptr));
    // The window may have been destroyed since its event was sent.
    if (!Tree)
        return false;
    const xcb_window_t* Children = xcb_query_tree_children(Tree.get());
    for (int I = 0; I < xcb_query_tree_children_length(Tree.get()); ++I)
        if (Belongs(Children[I], Group, Depth - 1))
            return true;
    return false;
}

bool TStartupSession::WaitForInstance(const std::string& Instance) {
    const auto Shown = [&] {
        const auto Tree =
            Owned(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr));
        const xcb_window_t* Children = Tree ? xcb_query_tree_children(Tree.get()) : nullptr;
        for (int I = 0; Tree && I < xcb_query_tree_children_length(Tree.get()); ++I) {
            const auto Class = Owned(
                xcb_get_property_reply(FConnection,
                                       xcb_get_property(FConnection, false, Children[I],
                                                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                                       nullptr));
            if (!Class)
                continue;
            // Instance and class, each ending in a NUL.
            const auto* Value = static_cast<const char*>(xcb_get_property_value(Class.get()));
            const std::string Names(Value, std::size_t(xcb_get_property_value_length(Class.get())));
            // The value "panel\0Panel\0" gives "panel", which must equal Instance exactly.
            if (Names.substr(0, Names.find('\0')) == Instance)
                return true;
        }
        return false;
    };
    return WaitUntil(Shown, std::chrono::seconds(60), std::chrono::milliseconds(50));
}

TStart TStartupSession::Start(const std::vector<std::string>& Argv,
                              const std::vector<std::string>& Extra) {
    ChildProcess::Options Options;
    Options.Argv = Argv;
    Options.Env = FEnv;
    Options.Env.insert(Options.Env.end(), Extra.begin(), Extra.end());
    // Taken before the child is created, so the result includes the cost of launching it.
    const auto Started = TClock::now();
    ChildProcess Child(Options);
    const auto Deadline = Started + std::chrono::seconds(20);
    for (;;) {
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
            // Taken before Belongs makes its round trips to the server, which would otherwise
            // count as start-up time.
            const auto Seen = TClock::now();
            const auto Owner = Owned(Event);
            // The top bit only marks events sent by another client, so it is masked off.
            if ((Event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                continue;
            const auto* Map = reinterpret_cast<xcb_map_notify_event_t*>(Event);
            if (Map->event != FRoot || !Belongs(Map->window, Child.Pid()))
                continue;
            // The resident size must be read while the process still runs, hence before Stop.
            const TStart Result{std::chrono::duration<double>(Seen - Started).count(),
                                ProcBytes(Child.Pid(), "status", "VmRSS")};
            Child.Stop();
            return Result;
        }
        const auto Left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now());
        if (Left.count() <= 0 || xcb_connection_has_error(FConnection) || !Child.Running())
            throw std::runtime_error(Argv.back() + " showed no window");
        pollfd Ready{xcb_get_file_descriptor(FConnection), POLLIN, 0};
        // Reached only once XCB's own queue is empty, as events already read from the socket would
        // not wake poll. The child's exit does not wake it either, so a wait lasts at most 100 ms
        // before Running is asked again.
        poll(&Ready, 1, static_cast<int>(std::min<long>(Left.count(), 100)));
    }
}

// Takes a copy, so the caller's order survives the sort. {4, 1, 3, 2} gives 2.5, and an empty list
// gives 0, as when the very first pair fails.
double Median(std::vector<double> Values) {
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const std::size_t Mid = Values.size() / 2;
    return Values.size() % 2 ? Values[Mid] : (Values[Mid - 1] + Values[Mid]) / 2;
}

void StartToMapped(benchmark::State& State, TStartupSession& Session,
                   const std::vector<std::string>& ProgramArgv,
                   const std::vector<std::string>& BareArgv,
                   const std::vector<std::string>& Extra) {
    std::vector<double> Program, Bare, Ratio, Resident, BareResident;
    bool BareFirst = false;
    for (auto _ : State) {
        // Taking turns, so that neither always finds the caches the other left warm.
        BareFirst = !BareFirst;
        TStart B{}, P{};
        try {
            if (BareFirst)
                B = Session.Start(BareArgv, Extra);
            P = Session.Start(ProgramArgv, Extra);
            if (!BareFirst)
                B = Session.Start(BareArgv, Extra);
        } catch (const std::exception& E) {
            State.SkipWithError(E.what());
            break;
        }
        // Reached only when both starts succeeded, so the lists stay equally long and a failed
        // pair leaves nothing behind.
        Program.push_back(P.Seconds);
        Bare.push_back(B.Seconds);
        Ratio.push_back(P.Seconds / B.Seconds);
        Resident.push_back(P.Resident);
        BareResident.push_back(B.Resident);
        State.SetIterationTime(P.Seconds);
    }
    // Medians: a start that another process on the machine held up says nothing of either.
    constexpr double MiB = 1024.0 * 1024.0;
    State.counters["median_ms"] = Median(Program) * 1e3;
    State.counters["bare_ms"] = Median(Bare) * 1e3;
    // The median of the pairs' ratios, not the ratio of the medians: 100, 200, 400 against 100,
    // 100, 400 gives 1, where the medians would give 2.
    State.counters["ratio"] = Median(Ratio);
    State.counters["rss_MiB"] = Median(Resident) / MiB;
    State.counters["bare_rss_MiB"] = Median(BareResident) / MiB;
}
