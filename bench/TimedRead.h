#pragma once

// A command's output read to its end by the benchmark, in 1 MiB reads, as a shell user waits for
// it: from starting the command to its last byte.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Runs Command, reads all it writes, and returns the seconds it took; -1 if it failed or wrote
// other than Expected bytes.
inline double TimeRead(const std::string& Command, std::uint64_t Expected) {
    const auto Start = std::chrono::steady_clock::now();
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    if (!Pipe)
        return -1;
    static std::vector<char> Buffer(1 << 20);
    std::uint64_t Got = 0;
    for (std::size_t N; (N = std::fread(Buffer.data(), 1, Buffer.size(), Pipe.get())) > 0;)
        Got += N;
    const int Status = pclose(Pipe.release());
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    return Status == 0 && Got == Expected ? Seconds : -1;
}
