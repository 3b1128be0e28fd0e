#pragma once

// A client of the benchmark's own on an X server: it clicks through XTest where the pointer
// rests and hears through XFixes of each new owner of the clipboard, as every other client may.

#include "FreshWrite.h"
#include "XClient.h"

#include <chrono>
#include <string>

class TWatcher {
public:
    explicit TWatcher(const std::string& Display)
        : FClient(Display) {
        FClient.WatchOwners();
    }

    // Seconds from a click where the pointer rests to the next new owner of the clipboard;
    // -1 when none comes (a Generate takes seconds at most).
    double ClickToNewOwner() {
        FClient.Forget();
        const auto Start = TClock::now();
        FClient.ClickWherePointerRests();
        if (!FClient.WaitForNewOwner(std::chrono::seconds(30)))
            return -1;
        return Seconds(Start, TClock::now());
    }

private:
    TXClient FClient;
};
