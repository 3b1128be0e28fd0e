#pragma once

// Inside the Qt widget set only: SIGTERM, SIGHUP and SIGINT end the program as its Exit does.

#include <QObject>

#include <functional>

class QSocketNotifier;

// From its making, the three signals are written to a pipe by a handler that does nothing else;
// while this lives, each one read from there calls End in the event loop. Signals that come
// after it are read by nobody: the end that runs then is not broken off.
class TEndSignals : public QObject {
public:
    explicit TEndSignals(std::function<void()> End);
    ~TEndSignals() override;

private:
    std::function<void()> FEnd;
    QSocketNotifier* FNotifier = nullptr;
};
