#pragma once

// What the program and the process that keeps its clipboard (lorem-filler-keeper) tell each
// other, over a socket pair that the keeper finds as descriptor KeeperSocket. Every text that is
// not empty comes as a memory file that travels with its message (SCM_RIGHTS), in the order of
// the texts, and is mapped, not copied: the text itself, or the block a repeated text repeats.
//
// 1. The program: a TKeeperOffer, with the file of its text if it offers one.
// 2. The keeper: one byte, 1 if it owns the selection, 0 if not.
// 3. The program: a TKeeperTransfer for each transfer still running, with one file each, all in
//    one message; then it closes its end.

#include "SelectionServer.h"

#include <cstdint>

constexpr int KeeperSocket = 3;
// The most transfers one message carries (a selection server runs no more at a time).
constexpr int KeeperMaxTransfers = 64;

struct TKeeperText {
    std::uint64_t Offset; // in the memory file, or in the repeated text
    std::uint64_t Size;
    // Where not 0: the file holds a block of this size that a text of RepeatedLength characters
    // repeats (MapRepeated), which the keeper maps as the program does.
    std::uint64_t BlockSize = 0;
    std::uint64_t RepeatedLength = 0;
};

struct TKeeperOffer {
    std::uint32_t Offer; // 1: take the selection with the text; 0: only finish the transfers
    TKeeperText Text;
};

struct TKeeperTransfer {
    std::uint32_t Requestor, Property, Type;
    std::uint64_t Sent;
    TKeeperText Text;
};

#include <cstddef>
#include <vector>

// Sends Size bytes at Data with the descriptors Fds as one message; false if it did not go.
bool SendWithFiles(int Socket, const void* Data, std::size_t Size, const std::vector<int>& Fds);
// Receives one message of at most Size bytes into Data, waiting up to TimeoutMs; its length (0
// at the end of the stream, -1 on an error or time-out). The descriptors that came with it are
// added to Fds, close-on-exec.
long ReceiveWithFiles(int Socket, void* Data, std::size_t Size, std::vector<int>& Fds,
                      int TimeoutMs);
// The text of a message, mapped read only: the next descriptor of Fds (which is closed, as the
// mapping keeps the file) when Text is not empty. No data where it cannot be mapped.
TSelectionServer::TText MapKeeperText(const TKeeperText& Text, const std::vector<int>& Fds,
                                      std::size_t& Next);
