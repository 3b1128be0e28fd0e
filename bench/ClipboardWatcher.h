#pragma once

// A client of the benchmark's own on an X server: it clicks through XTest where the pointer
// rests and hears through XFixes of each new owner of the clipboard, as every other client may.

#include "FreshWrite.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

class TWatcher {
public:
    explicit TWatcher(const std::string& Display)
        : FConnection(xcb_connect(Display.c_str(), nullptr)) {
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        const xcb_query_extension_reply_t* Fixes =
            xcb_get_extension_data(FConnection, &xcb_xfixes_id);
        FNotify = Fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        std::free(xcb_xfixes_query_version_reply(
            FConnection, xcb_xfixes_query_version(FConnection, 5, 0), nullptr));
        auto* Atom = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, 9, "CLIPBOARD"), nullptr);
        xcb_xfixes_select_selection_input(FConnection, FRoot, Atom->atom,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        std::free(Atom);
        Sync();
    }
    ~TWatcher() { xcb_disconnect(FConnection); }

    // Seconds from a click where the pointer rests to the next new owner of the clipboard.
    double ClickToNewOwner() {
        Drain();
        const auto Start = TClock::now();
        xcb_test_fake_input(FConnection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, FRoot, 0, 0, 0);
        xcb_test_fake_input(FConnection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, FRoot, 0, 0, 0);
        xcb_flush(FConnection);
        // A Generate takes seconds at most.
        const auto Deadline = Start + std::chrono::seconds(30);
        while (TClock::now() < Deadline && !xcb_connection_has_error(FConnection)) {
            while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
                const bool Owner = (Event->response_type & 0x7f) == FNotify;
                std::free(Event);
                if (Owner)
                    return Seconds(Start, TClock::now());
            }
            pollfd Ready{xcb_get_file_descriptor(FConnection), POLLIN, 0};
            poll(&Ready, 1, 100);
        }
        return -1;
    }

private:
    // Returns once the server has handled everything sent so far.
    void Sync() {
        std::free(
            xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    }
    void Drain() {
        Sync();
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection))
            std::free(Event);
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = XCB_NONE;
    std::uint8_t FNotify = 0;
};
