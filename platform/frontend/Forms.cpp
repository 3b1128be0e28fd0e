#include "Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>

namespace {
TApplication TheApplication;
TScreen TheScreen;
} // namespace

TApplication* const Application = &TheApplication;
TScreen* const Screen = &TheScreen;

TForm::TForm()
    : TWinControl(Application) {
    FForm = TakeHandle(WidgetSet().CreateForm(*this));
}

TForm::~TForm() {
    // Keeps MainForm from pointing at a freed form.
    Application->FormDestroyed(this);
}

void TForm::SetClientSize(int AWidth, int AHeight) {
    SetBounds(Left(), Top(), AWidth, AHeight);
}

void TForm::SetBorderStyle(TBorderStyle Value) {
    FForm->SetBorderStyle(Value);
}

void TForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle)
        return;
    FFormStyle = Value;
    FForm->SetStayOnTop(Value == fsStayOnTop);
}

void TForm::Show() {
    FForm->Show(FPosition == poScreenCenter);
    if (!FActiveControl)
        if (TControl* First = FindNextControl(nullptr, true))
            First->SetFocus();
}

// Looks beyond CurrentControl first, then over the whole list, which brings the search round. With
// stops A, B and C, Tab from C gives A and Shift+Tab from A gives C. The second search includes
// CurrentControl, so a sole stop leads back to itself; nullptr or a control not in the list goes
// straight to it.
TControl* TForm::FindNextControl(const TControl* CurrentControl, bool GoForward) const {
    const std::vector<TComponent*>& All = Components();
    const auto Current = std::find(All.begin(), All.end(), CurrentControl);
    const auto Stop = [this](TComponent* Component) {
        auto* Control = dynamic_cast<TControl*>(Component);
        return Control && Control->TabStop() && Control->CanFocus() &&
               GetParentForm(Control) == this;
    };
    if (GoForward) {
        auto Next = Current == All.end() ? All.end() : std::find_if(Current + 1, All.end(), Stop);
        if (Next == All.end())
            Next = std::find_if(All.begin(), All.end(), Stop);
        return Next == All.end() ? nullptr : dynamic_cast<TControl*>(*Next);
    }
    // A reverse iterator refers to the element before its base, so the search starts just before
    // CurrentControl.
    const auto Before = std::make_reverse_iterator(Current);
    auto Next = Current == All.end() ? All.rend() : std::find_if(Before, All.rend(), Stop);
    if (Next == All.rend())
        Next = std::find_if(All.rbegin(), All.rend(), Stop);
    return Next == All.rend() ? nullptr : dynamic_cast<TControl*>(*Next);
}

bool TForm::DialogKey(TDialogKey Key) {
    if (Key == dkEnter)
        return FActiveControl && FActiveControl->EnterPressed();
    if (TControl* Next = FindNextControl(FActiveControl, Key == dkTab))
        Next->SetFocus();
    // Tab counts as handled even when no control can take the focus.
    return true;
}

bool TForm::AccessKey(char32_t Key) {
    const char32_t Wanted = AccessKeyCase(Key);
    // Captions without a mark parse to key 0, so a zero key would match them.
    if (Wanted == 0)
        return false;
    for (TComponent* Component : Components()) {
        auto* Control = dynamic_cast<TControl*>(Component);
        // AccessKeyPressed comes last because it acts; when it returns false, the search goes on
        // to a later control with the same key.
        if (Control && ParseAccessKey(Control->Caption().View()).Key == Wanted &&
            Control->CanFocus() && GetParentForm(Control) == this && Control->AccessKeyPressed())
            return true;
    }
    return false;
}

void TForm::Close() {
    FForm->Close();
}

void TForm::Closed() {
    if (Application->MainForm() == this)
        WidgetSet().Quit();
}

// Made first, the widget set is finished last.
TApplication::TApplication()
    : TComponent(nullptr)
    , FWidgetSet(WidgetSet()) {}

TApplication::~TApplication() {
    Finalize();
}

// The process's text memory is set up before the toolkit starts, and before any text is made.
void TApplication::Initialize(int& Argc, char** Argv) {
    SetProcessTextMemory(FWidgetSet.TextMemory());
    FWidgetSet.Initialize(Argc, Argv, *this);
}

void TApplication::Finalize() {
    // The forms go first, while the widget set behind their handles still runs. After Run the
    // destructor calls this again, so the steps have to bear repeating.
    DestroyComponents();
    FMainForm = nullptr;
    FWidgetSet.Finalize();
}

void TApplication::SetTitle(const String& Value) {
    FTitle = Value;
    FWidgetSet.SetTitle(Value);
}

void TApplication::FormDestroyed(TForm* Form) {
    if (FMainForm == Form)
        FMainForm = nullptr;
}

void TApplication::AddForm(TForm* Form) {
    if (!FMainForm)
        FMainForm = Form;
}

void TApplication::CannotCreateForm(const char* Message) {
    std::fprintf(stderr, "%s: cannot create the window: %s\n", FTitle.ToStdString().c_str(),
                 Message);
    // The exit still destroys static objects, so the application's destructor finishes the widget
    // set.
    std::exit(EXIT_FAILURE);
}

void TApplication::Run() {
    // Without a form the loop ends as soon as it starts; its end still hands what the
    // program put on the clipboard to the process that keeps it.
    if (FMainForm)
        FMainForm->Show();
    else
        FWidgetSet.Quit();
    FWidgetSet.Run();
    Finalize();
}

void TApplication::Dispatch(const TNotifyEvent& Handler, TObject* Sender) {
    if (!Handler)
        return;
    try {
        Handler(Sender);
    } catch (...) {
        HandleException(std::current_exception());
    }
}

// Rethrows the error to sort it by type. The std::bad_alloc handler must precede the one for
// std::exception, its base, to give its own text. The outer try also covers building the message
// and showing the box, so that a failure there goes no further.
void TApplication::HandleException(std::exception_ptr Error) {
    try {
        String Message;
        try {
            std::rethrow_exception(Error);
        } catch (const Exception& E) {
            Message = E.Message();
        } catch (const std::bad_alloc&) {
            Message = "Out of memory";
        } catch (const std::exception& E) {
            Message = E.what();
        } catch (...) {
            Message = "Unknown error";
        }
        ShowException(Message);
    } catch (...) {
        // Not even the box could be shown; the program carries on all the same.
    }
}

void TApplication::ShowException(const String& Message) {
    FWidgetSet.ShowErrorBox(FTitle, ErrorBoxText(Message),
                            FMainForm ? FMainForm->Handle() : nullptr);
}

void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor)
        return;
    FCursor = Value;
    WidgetSet().SetCursor(Value);
}
