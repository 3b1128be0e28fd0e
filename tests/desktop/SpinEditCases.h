#pragma once

// What the spin edit makes of a user's typing, pasting and arrow keys, the same for the
// program of either widget set. Its text is read back the way a user takes it: select from
// the end to the start (every single-line edit takes End and Shift+Home), copy.

#include "DesktopSession.h"
#include "ProgramPoints.h"
#include "SameText.h"

#include "FillText.h"
#include "SourceText.h"

#include <cstdint>
#include <iterator>
#include <ostream>
#include <sstream>

struct SpinCase {
    const char* Name;
    enum { Typed, Pasted, Keys } How;
    const char* Input;
    const char* Shown;
    // The amount Generate then uses, or -1 where it reads as 0 and leaves nothing to copy.
    std::int32_t Amount;
};

inline void PrintTo(const SpinCase& Case, std::ostream* Out) {
    *Out << '"' << Case.Input << '"';
}

inline const SpinCase SpinCases[] = {
    {"NegativeBecomesZero", SpinCase::Typed, "-7", "0", -1},
    {"LoneMinusStays", SpinCase::Typed, "-", "-", -1},
    {"LettersRefused", SpinCase::Typed, "12abc3", "123", 123},
    {"BlankRefused", SpinCase::Typed, "4 2", "42", 42},
    {"PastedDollarHex", SpinCase::Pasted, "$1F", "$1F", 31},
    {"PastedZeroXHex", SpinCase::Pasted, "0x1f", "0x1f", 31},
    {"PastedTrailingBlankReadsAsZero", SpinCase::Pasted, "12 ", "12 ", -1},
    {"UpStepsByOne", SpinCase::Keys, "Up", "501", 501},
    {"DownStepsByOne", SpinCase::Keys, "Down", "499", 499},
    {"AltLettersTypeNothing", SpinCase::Keys, "End alt+a alt+b alt+z", "500", 500},
    {"DeleteDeletes", SpinCase::Keys, "Home Right Delete", "50", 50},
    {"KeypadDeleteDeletes", SpinCase::Keys, "Home Right KP_Delete", "50", 50},
    {"BackSpaceDeletes", SpinCase::Keys, "End BackSpace", "50", 50},
    {"HomeAndEnd", SpinCase::Keys, "Home 1 End 2", "15002", 15002},
    {"ShiftArrowsSelect", SpinCase::Keys, "End shift+Left shift+Left Delete", "5", 5},
    {"ShiftHomeSelects", SpinCase::Keys, "End Left shift+Home 7", "70", 70},
    {"ShiftEndSelects", SpinCase::Keys, "Home Right shift+End 3", "53", 53},
};

// Does what Case says in the session's program, which shows 500 in its spin edit, and checks
// what the spin edit then shows and what Generate copies.
inline void CheckSpinCase(DesktopSession& Session, const SpinCase& Case) {
    const auto Then = [](std::vector<std::string> Keys, const std::vector<std::string>& More) {
        Keys.insert(Keys.end(), More.begin(), More.end());
        return Keys;
    };
    const std::vector<std::string> SelectAll = {"End", "shift+Home"};
    if (Case.How == SpinCase::Pasted)
        Session.OfferClipboard(Case.Input);
    Session.Click(At::Amount);
    std::string Shown;
    switch (Case.How) {
    case SpinCase::Typed:
        Session.Key(Then(SelectAll, {"BackSpace"}));
        Session.Type(Case.Input);
        Shown = Session.ClipboardAfter([&] { Session.Key(Then(SelectAll, {"ctrl+c"})); });
        break;
    case SpinCase::Pasted:
        // The offered text stays on the clipboard until the copy that reads the field.
        Shown = Session.ClipboardAfter(
            [&] { Session.Key(Then(Then(SelectAll, {"ctrl+v"}), Then(SelectAll, {"ctrl+c"}))); });
        break;
    case SpinCase::Keys: {
        std::istringstream Sequence(Case.Input);
        Session.Key(
            {std::istream_iterator<std::string>(Sequence), std::istream_iterator<std::string>()});
        Shown = Session.ClipboardAfter([&] { Session.Key(Then(SelectAll, {"ctrl+c"})); });
        break;
    }
    }
    EXPECT_EQ(Shown, Case.Shown);
    if (Case.Amount >= 0) {
        const std::string Text = Session.ClipboardAfter([&] { Session.Key({"alt+g"}); });
        EXPECT_TRUE(SameText(Text, GenerateFillText(SourceText, Case.Amount).ToStdString()));
    }
}
