#include "Forms.h"

#include "Clipboard.h"
#include "QtString.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <new>

TApplication* Application = new TApplication;
TScreen* Screen = new TScreen;

struct TApplicationToolkit {
    std::unique_ptr<QApplication> App;
};

// The form's window: passes the close request on to the form.
class TFormWidget : public QWidget {
    Q_OBJECT

public:
    explicit TFormWidget(TForm* Form)
        : FForm(Form) {}

protected:
    void closeEvent(QCloseEvent* Event) override {
        Event->accept();
        FForm->CloseEvent();
    }

private:
    TForm* FForm;
};

TForm::TForm()
    : TWinControl(Application, new TFormWidget(this)) {}

TForm::~TForm() {
    Application->FormDestroyed(this);
}

void TForm::SetClientSize(int AWidth, int AHeight) {
    SetBounds(Left(), Top(), AWidth, AHeight);
}

void TForm::UpdateHandleGeometry() {
    if (FBorderStyle == bsDialog)
        Handle()->setFixedSize(Width(), Height());
    else
        Handle()->resize(Width(), Height());
}

void TForm::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    ApplyWindowFlags();
    UpdateHandleGeometry();
}

static Qt::WindowFlags WindowFlagsFor(TBorderStyle Border, TFormStyle Style) {
    Qt::WindowFlags Flags = Qt::Window;
    if (Border == bsDialog)
        Flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
    if (Style == fsStayOnTop)
        Flags |= Qt::WindowStaysOnTopHint;
    return Flags;
}

void TForm::ApplyWindowFlags() {
    const Qt::WindowFlags Flags = WindowFlagsFor(FBorderStyle, FFormStyle);
    if (QWindow* Window = Handle()->windowHandle()) {
        // A live window: change its flags in place and tell the widget without letting
        // it re-create the native window.
        Window->setFlags(Flags);
        Handle()->overrideWindowFlags(Flags);
    } else {
        Handle()->setWindowFlags(Flags);
    }
}

void TForm::SetFormStyle(TFormStyle Value) {
    if (Value == FFormStyle)
        return;
    FFormStyle = Value;
    ApplyWindowFlags();
}

void TForm::CaptionChanged() {
    Handle()->setWindowTitle(ToQString(Caption()));
}

void TForm::Show() {
    QWidget* Window = Handle();
    if (FPosition == poScreenCenter) {
        const QRect Area =
            (Window->screen() ? Window->screen() : QGuiApplication::primaryScreen())->geometry();
        // The window manager's frame is unknown until the window is mapped, so the client
        // area is what gets centred: setGeometry places it without the frame, where move
        // would put the frame's corner at the client area's centred corner.
        Window->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(Width(), Height()), Area));
    }
    Window->show();
    // The first control in the Tab order starts with the focus.
    if (!Window->focusWidget())
        for (QWidget* W = Window->nextInFocusChain(); W != Window; W = W->nextInFocusChain())
            if (W->isVisibleTo(Window) && W->isEnabled() && (W->focusPolicy() & Qt::TabFocus)) {
                W->setFocus(Qt::TabFocusReason);
                break;
            }
}

void TForm::Close() {
    Handle()->close();
}

void TForm::CloseEvent() {
    if (Application->MainForm() == this)
        QCoreApplication::quit();
}

TApplication::TApplication()
    : TComponent(nullptr)
    , FToolkit(std::make_unique<TApplicationToolkit>()) {}

TApplication::~TApplication() {
    Finalize();
}

namespace {

// Qt presents a plain widget as a client area and a frame as a border; assistive
// technology should see the form as a window and a panel as a pane.
QAccessibleInterface* ContainerAccessible(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TFormWidget"))
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Window);
    if (ClassName == QLatin1String("TPanelWidget"))
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::Pane);
    return nullptr;
}

bool DisplayAvailable() {
    const QByteArray Platform = qgetenv("QT_QPA_PLATFORM");
    if (!Platform.isEmpty() && !Platform.startsWith("xcb") && !Platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

void TApplication::Initialize(int& Argc, char** Argv) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr,
                     "%s: no display to show the window on (DISPLAY is not set); start it from a "
                     "desktop session, or under a virtual X server: xvfb-run -a %s\n",
                     Argc > 0 ? Argv[0] : "lorem-filler", Argc > 0 ? Argv[0] : "lorem-filler");
        std::exit(1);
    }
    // The program takes no command-line options: the toolkit sees only the program name.
    static int ToolkitArgc = 1;
    static char* ToolkitArgv[] = {Argc > 0 ? Argv[0] : const_cast<char*>("lorem-filler"), nullptr};
    String::SetAllocator(QtStringStorage);
    FToolkit->App = std::make_unique<QApplication>(ToolkitArgc, ToolkitArgv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(ContainerAccessible);
    QCoreApplication::setApplicationVersion(QStringLiteral(LOREM_VERSION));
    // The desktop matches the window to the installed entry of this name, and with it
    // to the entry's icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(LOREM_APP_ID));
    // The icon theme's copy where the program is installed; the program's own elsewhere.
    const QString BuiltInIcon = QStringLiteral(":/icons/" LOREM_APP_ID ".svg");
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral(LOREM_APP_ID), QFile::exists(BuiltInIcon) ? QIcon(BuiltInIcon) : QIcon()));
}

void TApplication::Finalize() {
    DestroyComponents();
    FMainForm = nullptr;
    FToolkit->App.reset();
}

void TApplication::SetTitle(const String& Value) {
    FTitle = Value;
    QGuiApplication::setApplicationDisplayName(ToQString(Value));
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
    std::fprintf(stderr, "%s: cannot create the window: %s\n",
                 ToQString(FTitle).toLocal8Bit().constData(), Message);
    std::exit(EXIT_FAILURE);
}

void TApplication::Run() {
    if (FMainForm) {
        FMainForm->Show();
        QApplication::exec();
        KeepClipboardAfterExit();
    }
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
    const String Text = ErrorBoxText(Message);
    if (OnShowMessageBox) {
        OnShowMessageBox(FTitle, Text);
        return;
    }
    QMessageBox Box(QMessageBox::Critical, ToQString(FTitle), ToQString(Text), QMessageBox::Ok,
                    FMainForm ? FMainForm->Handle() : nullptr);
    Box.exec();
}

void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor)
        return;
    FCursor = Value;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (Value == crHourGlass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The handler that set the cursor may keep the loop busy for a while: send the change
    // to the X server now so that the user sees it.
    if (auto* X11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* Connection = X11->connection())
            xcb_flush(Connection);
}

#include "Forms.moc"
