#pragma once

// Inside the Qt widget set only: what a form asks of the X server and the window manager beyond
// Qt: the frame the window manager puts around the window, the layer of a window on top, and
// its size kept against maximizing.

#include <QMargins>

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// A form's window as the X server and the window manager see it.
struct TWindowManager {
    xcb_connection_t* Connection;
    xcb_window_t Root = 0;
    xcb_atom_t RequestExtents, Extents, State, MaximizedVert, MaximizedHorz, FullScreen, Layer;
    // The window manager answers _NET_REQUEST_FRAME_EXTENTS, as it says.
    bool Answers = false;

    // Everything about the root window is asked before the window is created, so that the
    // answers do not wait behind its creation.
    explicit TWindowManager(xcb_connection_t* AConnection);

    // The name the window manager gives itself on its check window.
    std::string WindowManagerName(xcb_atom_t Check, xcb_atom_t Name, xcb_atom_t Utf8) const;

    std::vector<std::uint32_t> Property(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type,
                                        std::uint32_t Longs) const;

    // The frame's left, top, right and bottom in the window's pixels, once the window manager
    // has told it.
    std::optional<QMargins> Frame(QWidget* Window) const;

    // Asks the window manager for the frame it will put around Window, which is not mapped
    // yet; none where it does not answer. One that says it answers does so at once, but a busy
    // machine may keep it from running for a while.
    std::optional<QMargins> FrameBeforeMapping(QWidget* Window) const;

    // IceWM switches off staying on top (_NET_WM_STATE_ABOVE removed) only for a window whose
    // layer was asked for as on top; the state before mapping alone does not count as asking.
    void AskForLayerOnTop(QWidget* Window) const;

    // Takes back a window manager's maximizing or filling the screen with the window.
    void KeepSize(QWidget* Window) const;

private:
    static xcb_window_t Id(QWidget* Window);

    void RemoveStates(QWidget* Window, xcb_atom_t First, xcb_atom_t Second) const;
    void SendToRoot(const xcb_client_message_event_t& Message) const;
    // The root window of the screen that DISPLAY names, where the toolkit puts its windows.
    xcb_window_t RootWindow() const;
};
