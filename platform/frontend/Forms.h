#pragma once

#include "Controls.h"
#include "SysUtils.h"

#include <exception>
#include <memory>
#include <vector>

enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDesigned, poScreenCenter };

// The form class's name and its published fields and handlers, by name, so that the
// layout can be bound to them. Each form class declares one such table.
template <class TFormClass> struct TPublished {
    struct Field {
        const char* Name;
        std::function<void(TFormClass&, TComponent*)> Bind;
    };
    struct Method {
        const char* Name;
        void (TFormClass::*Handler)(TObject* Sender);
    };
    const char* ClassName;
    std::vector<Field> Fields;
    std::vector<Method> Methods;
};

template <class TFormClass, class TClass>
typename TPublished<TFormClass>::Field PublishedField(const char* Name,
                                                      TClass* TFormClass::*Member) {
    return {Name, [Name, Member](TFormClass& Form, TComponent* Component) {
                auto* Typed = dynamic_cast<TClass*>(Component);
                if (!Typed)
                    throw Exception(String("Component '") + Name + "' has the wrong class");
                Form.*Member = Typed;
            }};
}

// What the layout loader needs of a form class, without knowing its type.
struct TLayoutBindings {
    String ClassName;
    std::function<bool(const String& Name, TComponent* Component)> BindField;
    std::function<TNotifyEvent(const String& Name)> Method;
    std::vector<String> FieldNames;
};

class TForm;
// Creates the components of the embedded layout Name on Form and binds them and their
// events through Bindings. The layout reader (platform/layout) does this.
void ReadFormLayout(TForm& Form, const String& Name, const TLayoutBindings& Bindings);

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

    // Creates the components of the embedded layout Name and binds them and their events
    // to the form's published fields and handlers. Anything unknown is an error.
    template <class TFormClass>
    void LoadLayout(const String& Name, const TPublished<TFormClass>& Table) {
        auto& Self = static_cast<TFormClass&>(*this);
        TLayoutBindings Bindings;
        Bindings.ClassName = Table.ClassName;
        for (const auto& F : Table.Fields)
            Bindings.FieldNames.emplace_back(F.Name);
        Bindings.BindField = [&Self, &Table](const String& FieldName, TComponent* Component) {
            for (const auto& F : Table.Fields)
                if (FieldName == F.Name) {
                    F.Bind(Self, Component);
                    return true;
                }
            return false;
        };
        Bindings.Method = [&Self, &Table](const String& MethodName) -> TNotifyEvent {
            for (const auto& M : Table.Methods)
                if (MethodName == M.Name)
                    return
                        [&Self, Handler = M.Handler](TObject* Sender) { (Self.*Handler)(Sender); };
            return {};
        };
        ReadFormLayout(*this, Name, Bindings);
    }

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

    // Where the standard error box goes; tests replace it to read what it would show.
    std::function<void(const String& Caption, const String& Text)> OnShowMessageBox;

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
