/*
 * Adds two kinds of event to this connection's mask on a window and, on destruction, writes the
 * earlier mask back.
 */
#include "WindowWatch.h"

#include "XcbReply.h"

std::shared_ptr<TWindowWatch> TWindowWatch::Start(xcb_connection_t* Connection,
                                                  xcb_window_t Window) {
    const auto Attributes = OwnReply(xcb_get_window_attributes_reply(
        Connection, xcb_get_window_attributes(Connection, Window), nullptr));
    if (!Attributes)
        return nullptr;
    // The server replaces a client's whole mask at each change, so the bits already set are read
    // first and ORed in; without them their events would stop.
    const std::uint32_t Others = Attributes->your_event_mask;
    std::shared_ptr<TWindowWatch> Watch(new TWindowWatch(Connection, Window, Others));
    const std::uint32_t Mask =
        Others | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // A window destroyed meanwhile makes an error that goes nowhere.
    xcb_discard_reply(Connection, xcb_change_window_attributes_checked(Connection, Window,
                                                                       XCB_CW_EVENT_MASK, &Mask)
                                      .sequence);
    return Watch;
}

TWindowWatch::~TWindowWatch() {
    if (FGone)
        return;
    // The connection is borrowed and must outlive the watch, as this request goes out on it.
    xcb_discard_reply(FConnection, xcb_change_window_attributes_checked(FConnection, FWindow,
                                                                        XCB_CW_EVENT_MASK, &FOthers)
                                       .sequence);
}
