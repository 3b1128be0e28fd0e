#pragma once

#include "String.h"

#include <exception>

// The error the program raises; its message is what the standard error box shows.
class Exception : public std::exception {
public:
    explicit Exception(String Message) : FMessage(std::move(Message)) {}
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.Data(); }

private:
    String FMessage;
};

// The text of the standard error box: the message, with a period added when its
// last character sorts after "."; an empty message stays empty.
String ErrorBoxText(const String& Message);
