#pragma once

#include <chrono>
#include <functional>

// Asks Condition every Interval until it holds, and says whether it did before Timeout ran
// out; it is asked once more at the deadline.
bool WaitUntil(const std::function<bool()>& Condition,
               std::chrono::milliseconds Timeout = std::chrono::seconds(10),
               std::chrono::steady_clock::duration Interval = std::chrono::milliseconds(20));

// Asks Condition every Interval for the whole of Duration, and says whether it held each time;
// false as soon as it does not.
bool HoldsThroughout(const std::function<bool()>& Condition, std::chrono::milliseconds Duration,
                     std::chrono::steady_clock::duration Interval = std::chrono::milliseconds(100));
