#pragma once

// The property changes and the destruction of another client's window, selected on this
// connection for as long as the watch lives. What this connection selected on the window before
// (Qt's, on Qt's connection) stays selected, and is all that is left selected at the end.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

class TWindowWatch {
public:
    // Null when the window is gone already.
    static std::shared_ptr<TWindowWatch> Start(xcb_connection_t* Connection, xcb_window_t Window);
    ~TWindowWatch();
    TWindowWatch(const TWindowWatch&) = delete;
    TWindowWatch& operator=(const TWindowWatch&) = delete;

    // The window was destroyed: its id may soon name another client's window, which is left
    // alone.
    void Gone() { FGone = true; }

private:
    TWindowWatch(xcb_connection_t* Connection, xcb_window_t Window, std::uint32_t Others)
        : FConnection(Connection)
        , FWindow(Window)
        , FOthers(Others) {}

    xcb_connection_t* FConnection;
    xcb_window_t FWindow;
    std::uint32_t FOthers;
    bool FGone = false;
};
