/*
 * Lets a String and a QByteArray share one block of text: storage made here carries the byte array
 * in its deleter, where SharedBytes finds it again.
 */
#include "QtString.h"

namespace {

// Keeps the byte array alive for as long as any String points into it.
struct BytesOwner {
    QByteArray Bytes;
    void operator()(char*) const noexcept {}
};

} // namespace

String::Storage QtStringStorage(std::size_t Length) {
    QByteArray Bytes(static_cast<qsizetype>(Length), Qt::Uninitialized);
    char* Chars = Bytes.data();
    return String::Storage(Chars, BytesOwner{std::move(Bytes)});
}

QByteArray SharedBytes(const String& Text) {
    // Shared only when the String covers the whole array; a part of it is copied.
    if (const auto* Owner = std::get_deleter<BytesOwner>(Text.Chars());
        Owner && Owner->Bytes.constData() == Text.Data() &&
        Owner->Bytes.size() == static_cast<qsizetype>(Text.Length()))
        return Owner->Bytes;
    return QByteArray(Text.Data(), static_cast<qsizetype>(Text.Length()));
}

String FromBytes(const QByteArray& Bytes) {
    if (Bytes.isEmpty())
        return {};
    // data() would detach and copy a shared array, so the constness is cast away instead.
    char* Chars = const_cast<char*>(Bytes.constData());
    return String::Adopt(String::Storage(Chars, BytesOwner{Bytes}),
                         static_cast<std::size_t>(Bytes.size()));
}
