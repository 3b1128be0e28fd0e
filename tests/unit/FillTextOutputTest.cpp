// --print's writer on each kind of descriptor, in-process: the pages handed to a pipe, the copy
// in the kernel into a file, and plain writes where neither goes (a socket, a file opened for
// appending, a pipe left non-blocking); every amount exactly, from where the descriptor stands.

#include "FillTextOutput.h"
#include "FillText.h"
#include "SourceText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>

namespace {

// Reads Fd to its end.
std::string ReadAll(int Fd) {
    std::string Got;
    char Buffer[1 << 16];
    for (ssize_t N; (N = read(Fd, Buffer, sizeof Buffer)) != 0;)
        if (N > 0)
            Got.append(Buffer, std::size_t(N));
        else if (errno != EINTR)
            break;
    return Got;
}

// What a reader at the other end of a connected pair of descriptors gets of Write(writing end).
template <class F> std::string ThroughPair(int Reading, int Writing, F&& Write) {
    std::string Got;
    std::thread Reader([&] { Got = ReadAll(Reading); });
    Write(Writing);
    close(Writing);
    Reader.join();
    close(Reading);
    return Got;
}

enum class TTarget { Pipe, NonBlockingPipe, Socket, File, AppendedFile };

struct TOutputCase {
    const char* Name;
    TTarget Target;
};

void PrintTo(const TOutputCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// What WriteFillText(Amount) puts on Target after the bytes "ab".
std::string Written(TTarget Target, std::int32_t Amount) {
    const auto Write = [&](int Fd) {
        EXPECT_EQ(write(Fd, "ab", 2), 2);
        WriteFillText(Fd, SourceText, Amount);
    };
    int Pair[2];
    switch (Target) {
    case TTarget::Pipe:
    case TTarget::NonBlockingPipe:
        EXPECT_EQ(pipe2(Pair, Target == TTarget::Pipe ? 0 : O_NONBLOCK), 0);
        if (Target == TTarget::NonBlockingPipe)
            fcntl(Pair[0], F_SETFL, 0);
        return ThroughPair(Pair[0], Pair[1], Write);
    case TTarget::Socket:
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Pair), 0);
        return ThroughPair(Pair[0], Pair[1], Write);
    case TTarget::File:
    case TTarget::AppendedFile: {
        char Path[] = "/tmp/lorem-filler-output-XXXXXX";
        const int Fd = mkstemp(Path);
        EXPECT_GE(Fd, 0);
        unlink(Path);
        if (Target == TTarget::AppendedFile)
            fcntl(Fd, F_SETFL, O_APPEND);
        Write(Fd);
        lseek(Fd, 0, SEEK_SET);
        std::string Got = ReadAll(Fd);
        close(Fd);
        return Got;
    }
    }
    return {};
}

class FillTextOutput : public testing::TestWithParam<TOutputCase> {};

TEST_P(FillTextOutput, HoldsExactlyTheTextAfterWhatWasThere) {
    // Around the source's length and around the piece handed over at once (1 MiB).
    for (const std::int32_t Amount :
         {0, 1, 2, 19302, 19303, 19304, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, 3 * (1 << 20) + 7}) {
        SCOPED_TRACE(Amount);
        const std::string Got = Written(GetParam().Target, Amount);
        const std::string Want = "ab" + GenerateFillText(SourceText, Amount).ToStdString();
        ASSERT_EQ(Got.size(), Want.size());
        EXPECT_TRUE(Got == Want);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FillTextOutput,
                         testing::Values(TOutputCase{"Pipe", TTarget::Pipe},
                                         TOutputCase{"NonBlockingPipe", TTarget::NonBlockingPipe},
                                         TOutputCase{"Socket", TTarget::Socket},
                                         TOutputCase{"File", TTarget::File},
                                         TOutputCase{"AppendedFile", TTarget::AppendedFile}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A descriptor that is not open, and a reader gone with SIGPIPE ignored (as this process has it
// while the test runs): the errno of the write, as an exception.
TEST(FillTextOutputTest, SaysWhyItCannotWrite) {
    try {
        WriteFillText(-1, SourceText, 100);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& Error) {
        EXPECT_EQ(Error.code().value(), EBADF);
    }
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    close(Pipe[0]);
    const auto Before = signal(SIGPIPE, SIG_IGN);
    try {
        WriteFillText(Pipe[1], SourceText, 3000000);
        ADD_FAILURE() << "no error";
    } catch (const std::system_error& Error) {
        EXPECT_EQ(Error.code().value(), EPIPE);
    }
    signal(SIGPIPE, Before);
    close(Pipe[1]);
}

} // namespace
