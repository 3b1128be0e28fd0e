#pragma once

// The clipboard's text kept for other programs after the program's end on Wayland, where the
// compositor offers data-control: lorem-filler-wayland-keeper, started afresh as the X keeper
// is and told the same (KeeperProtocol.h), takes the selection over and goes on with the
// readers' transfers. Only the transfers' message differs: a TKeeperTransfer each, its X fields
// 0, with the reader's pipe and then, where the text is not empty, the text's memory file.

#include "DataControlServer.h"

#include <functional>

constexpr const char* WaylandKeeperProgram = "lorem-filler-wayland-keeper";

// Handles what the compositor sends and writes to the readers until Done says so, Deadline
// passes, or the connection breaks (false). Wake, where not -1, is watched for reading too,
// and Done asked again when it is readable.
bool Serve(
    TDataControlServer& Server, const std::function<bool()>& Done,
    TDataControlServer::TClock::time_point Deadline = TDataControlServer::TClock::time_point::max(),
    int Wake = -1);

// At the program's end: hands what Server owns, and its running transfers, to the keeper; where
// none can be started, or it fails, the transfers finish here first (each under the stall rule)
// and the program says so in one line.
void KeepAfterEnd(TDataControlServer& Server);
