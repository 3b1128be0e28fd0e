/*
 * Completes error messages: "Failed" becomes "Failed.", while "Failed!" stays unchanged.
 */
#include "SysUtils.h"

String ErrorBoxText(const String& Message) {
    if (!Message.IsEmpty() && static_cast<unsigned char>(Message.View().back()) > '.')
        return Message + ".";
    return Message;
}
