#pragma once

#include "DesktopSession.h"
#include "ProgramPoints.h"

// Each test gets its own desktop session and starts the installed program there with a
// clean environment and its own XDG folders.
class DesktopTest : public DesktopSession {
protected:
    void SetUp() override;

    // Runs before the program starts; the place to register programs in the XDG folders.
    virtual void PrepareDesktop() {}
    // Variables the program gets on top of a fresh session's, or instead of them.
    std::vector<std::string> ProgramEnv;

public:
    std::string ConfigHome() const { return SessionDir() + "/config"; }
    std::string DataHome() const { return SessionDir() + "/data"; }

    // Starts the program once more in this session (after it ended).
    void StartProgram();
};
