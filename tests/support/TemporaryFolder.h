#pragma once

#include <string>

// A folder of its own under the system's folder for temporary files, made empty and removed
// with everything in it at the end.
class TTemporaryFolder {
public:
    explicit TTemporaryFolder(const std::string& Prefix = "lorem-test");
    ~TTemporaryFolder();
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};
