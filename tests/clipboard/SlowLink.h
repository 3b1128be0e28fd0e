#pragma once

// A display of its own in front of an X server, that passes each client's bytes on at a rate
// (a link as slow as remote X over ssh, say), in a thread of its own. Clients that connect to
// Display() reach the X server through it.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

class TSlowLink {
public:
    // BytesPerSecond in each direction of each connection; 0: as fast as they go.
    TSlowLink(const std::string& ServerDisplay, double BytesPerSecond);
    ~TSlowLink();
    TSlowLink(const TSlowLink&) = delete;
    TSlowLink& operator=(const TSlowLink&) = delete;

    // Empty when no display could be had.
    const std::string& Display() const { return FDisplay; }
    // The bytes passed on from the X server to its clients so far.
    std::size_t ToClients() const { return FToClients; }

private:
    void Run();

    std::string FServerPath, FDisplay, FLock;
    double FRate;
    int FListener = -1;
    int FWake[2] = {-1, -1};
    std::atomic<std::size_t> FToClients{0};
    std::thread FThread;
};
