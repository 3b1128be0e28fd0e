#pragma once

#include "Controls.h"
#include "SysUtils.h"

#include <exception>
#include <memory>
#include <vector>

enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl {
public:
    ~TForm() override;

    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientSize(int AWidth, int AHeight);
    void SetClientWidth(int Value) { SetClientSize(Value, ClientHeight()); }
    void SetClientHeight(int Value) { SetClientSize(ClientWidth(), Value); }

    TFormStyle FormStyle() const { return FFormStyle; }
    // Switching stay-on-top only changes the stacking: the live window is not
    // re-created, moved, resized or activated.
    void SetFormStyle(TFormStyle Value);
    void SetBorderStyle(TBorderStyle Value);
    void SetPosition(TPosition Value) { FPosition = Value; }
    // The text height the layout's coordinates were made for.
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int Value) { FTextHeight = Value; }

    // Shows the window; the first control in the Tab order gets the focus unless one has it.
    void Show();
    void Close();

    // The control in the form that has the keyboard focus; nullptr for none.
    TControl* ActiveControl() const { return FActiveControl; }
    // The control that Tab (GoForward) or Shift+Tab moves the focus to from CurrentControl:
    // the next or previous one in the order the form's components were made that Tab stops
    // at and can take the focus, round the ends; from none, the first or the last.
    TControl* FindNextControl(const TControl* CurrentControl, bool GoForward) const;

    TNotifyEvent OnCreate;

protected:
    TForm();

private:
    friend class TControl;

    // The main form's close ends the message loop.
    void Closed() override;
    // Tab and Shift+Tab move the focus; Enter goes to the control with the focus.
    bool DialogKey(TDialogKey Key) override;
    // The first control, in the Tab order, whose caption marks Key and that takes it.
    bool AccessKey(char32_t Key) override;

    TWSForm* FForm;
    TControl* FActiveControl = nullptr;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    int FTextHeight = 13;
};

// The program's one application object: it owns the forms and runs the message loop
// through the widget set.
class TApplication : public TComponent, public TWSApplicationEvents {
public:
    TApplication();
    ~TApplication() override;

    // Starts the widget set. Exits with a one-line message when there is no display.
    void Initialize(int& Argc, char** Argv);
    // Frees the forms and stops the widget set; Run does this when the loop ends, and the
    // end of the program when nothing did.
    void Finalize();

    const String& Title() const { return FTitle; }
    void SetTitle(const String& Value);

    // Creates a form owned by the application; the first one becomes the main form.
    template <class TFormClass> void CreateForm(TFormClass*& Reference) {
        TFormClass* Form = nullptr;
        try {
            Form = new TFormClass();
        } catch (const std::exception& E) {
            CannotCreateForm(E.what());
        }
        AddForm(Form);
        Reference = Form;
        Dispatch(Form->OnCreate, Form);
    }
    TForm* MainForm() const { return FMainForm; }

    // Shows the main form and runs the message loop until it closes; without a main form,
    // only ends the program as the close of one would.
    void Run();

    // The one place every event handler is called from: an exception that leaves the
    // handler is shown in the standard error box, and the program carries on.
    void Dispatch(const TNotifyEvent& Handler, TObject* Sender);
    void HandleException(std::exception_ptr Error) override;
    void ShowException(const String& Message);

private:
    friend class TForm;
    void AddForm(TForm* Form);
    // A form whose layout does not load is a fault of the program: say so and stop.
    [[noreturn]] void CannotCreateForm(const char* Message);
    void FormDestroyed(TForm* Form);

    TWidgetSet& FWidgetSet;
    String FTitle;
    TForm* FMainForm = nullptr;
};

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    // One application-wide cursor: crDefault removes it, however often it was set.
    void SetCursor(TCursor Value);

private:
    TCursor FCursor = crDefault;
};

// The program's application and screen: objects of static storage, made before main and
// finished after it (the widget set outlives them).
extern TApplication* const Application;
extern TScreen* const Screen;
