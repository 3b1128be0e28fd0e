/*
 * Polls a condition against a steady clock, which changes of the system time do not move.
 */
#include "Wait.h"

#include <algorithm>
#include <thread>

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout,
               std::chrono::steady_clock::duration Interval) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    for (;;) {
        if (Condition())
            return true;
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Deadline)
            return false;
        // With 5 ms left and an interval of 20 ms it sleeps 5, so the last question falls at the
        // deadline.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(Interval, Deadline - Now));
    }
}

bool HoldsThroughout(const std::function<bool()>& Condition, std::chrono::milliseconds Duration,
                     std::chrono::steady_clock::duration Interval) {
    return !WaitUntil([&] { return !Condition(); }, Duration, Interval);
}
