#pragma once

// An xcb reply owned, freed with its owner.

#include <cstdlib>
#include <memory>

template <class T> using TXcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> TXcbReply<T> OwnReply(T* Reply) {
    return TXcbReply<T>(Reply, &std::free);
}
