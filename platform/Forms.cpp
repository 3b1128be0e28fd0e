#include "Forms.h"

#include "Clipboard.h"
#include "ProgramIcon.h"
#include "QtString.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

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

namespace {

template <class T> using TXReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> TXReply<T> Owned(T* Reply) {
    return TXReply<T>(Reply, &std::free);
}

// Asks the window manager for the frame it will put around a window that is not mapped
// yet (_NET_REQUEST_FRAME_EXTENTS).
class TFrameRequest {
public:
    explicit TFrameRequest(QWidget* Window)
        : FWindow(Window) {
        auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        FConnection = X11 ? X11->connection() : nullptr;
        if (!FConnection)
            return;
        // Everything about the root window is asked before the window is created, so
        // that the answers do not wait behind its creation.
        const auto RequestCookie = AtomCookie("_NET_REQUEST_FRAME_EXTENTS");
        const auto ExtentsCookie = AtomCookie("_NET_FRAME_EXTENTS");
        const auto SupportedCookie = AtomCookie("_NET_SUPPORTED");
        const xcb_atom_t Request = Atom(RequestCookie), Supported = Atom(SupportedCookie);
        FExtents = Atom(ExtentsCookie);
        const xcb_window_t Root = RootWindow();
        if (!Request || !Supported || !FExtents || !Root)
            return;
        // Only a window manager that says it answers is asked; another would keep us waiting.
        const auto List = Owned(xcb_get_property_reply(
            FConnection,
            xcb_get_property(FConnection, false, Root, Supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        if (!List || List->format != 32)
            return;
        const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(List.get()));
        const int Count = xcb_get_property_value_length(List.get()) / 4;
        if (std::find(Atoms, Atoms + Count, Request) == Atoms + Count)
            return;

        FId = static_cast<xcb_window_t>(Window->winId());
        xcb_client_message_event_t Message{};
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = FId;
        Message.type = Request;
        xcb_send_event(FConnection, false, Root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&Message));
        xcb_flush(FConnection);
    }

    // The frame's left, top, right and bottom, in the window's pixels; none where the
    // window manager does not answer within a moment.
    QMargins Frame() const {
        if (!FId)
            return {};
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        for (;;) {
            const auto Value = Owned(xcb_get_property_reply(
                FConnection,
                xcb_get_property(FConnection, false, FId, FExtents, XCB_ATOM_CARDINAL, 0, 4),
                nullptr));
            if (Value && Value->format == 32 && xcb_get_property_value_length(Value.get()) == 16) {
                // Left, right, top, bottom, in the server's pixels.
                const auto* E =
                    static_cast<const std::uint32_t*>(xcb_get_property_value(Value.get()));
                const qreal Ratio = FWindow->devicePixelRatioF();
                return QMargins(qRound(E[0] / Ratio), qRound(E[2] / Ratio), qRound(E[1] / Ratio),
                                qRound(E[3] / Ratio));
            }
            if (std::chrono::steady_clock::now() >= Deadline)
                return {};
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    xcb_intern_atom_cookie_t AtomCookie(const char* Name) const {
        return xcb_intern_atom(FConnection, false, std::strlen(Name), Name);
    }
    xcb_atom_t Atom(xcb_intern_atom_cookie_t Cookie) const {
        const auto R = Owned(xcb_intern_atom_reply(FConnection, Cookie, nullptr));
        return R ? R->atom : XCB_ATOM_NONE;
    }
    // The root window of the screen that DISPLAY names, where the toolkit puts its windows.
    xcb_window_t RootWindow() const {
        char* Host = nullptr;
        int Display = 0, Screen = 0;
        if (xcb_parse_display(nullptr, &Host, &Display, &Screen))
            std::free(Host);
        for (auto It = xcb_setup_roots_iterator(xcb_get_setup(FConnection)); It.rem;
             xcb_screen_next(&It), --Screen)
            if (Screen <= 0)
                return It.data->root;
        return 0;
    }

    QWidget* FWindow;
    xcb_connection_t* FConnection = nullptr;
    xcb_atom_t FExtents = XCB_ATOM_NONE;
    xcb_window_t FId = 0;
};

} // namespace

void TForm::Show() {
    QWidget* Window = Handle();
    if (FPosition == poScreenCenter) {
        const QRect Area =
            (Window->screen() ? Window->screen() : QGuiApplication::primaryScreen())->geometry();
        // The whole window, frame included, is centred where the window manager tells its
        // frame before the window appears; elsewhere the client area is. setGeometry places
        // the client area, leaving the frame to the window manager.
        const QMargins Frame = TFrameRequest(Window).Frame();
        const QRect Whole = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                                QSize(Width(), Height()).grownBy(Frame), Area);
        Window->setGeometry(Whole.marginsRemoved(Frame));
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

bool XServerAnswers() {
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    const bool Answers = !xcb_connection_has_error(Connection);
    xcb_disconnect(Connection);
    return Answers;
}

// The compositor's socket, named as the Wayland client library names it.
QByteArray WaylandDisplay() {
    const QByteArray Name = qgetenv("WAYLAND_DISPLAY");
    return Name.isEmpty() ? QByteArrayLiteral("wayland-0") : Name;
}

bool WaylandAnswers() {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return true;
    QByteArray Path = WaylandDisplay();
    if (!Path.startsWith('/'))
        Path = qgetenv("XDG_RUNTIME_DIR") + '/' + Path;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (std::size_t(Path.size()) >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path, Path.constData(), Path.size());
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool Answers =
        Socket >= 0 && connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
    if (Socket >= 0)
        close(Socket);
    return Answers;
}

// Says in one line which display did not answer and how to get one, and ends the program.
[[noreturn]] void NoDisplay(const char* Program, bool TriedX, bool TriedWayland) {
    QByteArray Reason;
    if (TriedX && !qEnvironmentVariableIsEmpty("DISPLAY"))
        Reason = "cannot reach the X display " + qgetenv("DISPLAY") + " (DISPLAY)";
    if (TriedWayland)
        Reason += (Reason.isEmpty() ? "cannot reach the" : " nor the") +
                  QByteArray(" Wayland display ") + WaylandDisplay() +
                  (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? " (WAYLAND_DISPLAY is not set)"
                                                                  : " (WAYLAND_DISPLAY)");
    if (Reason.isEmpty())
        Reason = "no display to show the window on (DISPLAY is not set)";
    std::fprintf(stderr,
                 "%s: %s; start it from a desktop session, or under a virtual X server: "
                 "xvfb-run -a %s\n",
                 Program, Reason.constData(), Program);
    std::exit(1);
}

// The platform to start the toolkit on, empty for the one the user names; ends the
// program with a message where no display answers. An X server that answers is taken
// even in a Wayland session: on X the window keeps its place, its stacking and its
// title bar, which Wayland leaves to the compositor.
QByteArray ChoosePlatform(const char* Program) {
    const QByteArray Named = qgetenv("QT_QPA_PLATFORM");
    if (!Named.isEmpty()) {
        bool X = false, Wayland = false;
        for (const QByteArray& Entry : Named.split(';')) {
            const QByteArray Name = Entry.split(':').constFirst();
            if (Name == "xcb")
                X = true;
            else if (Name.startsWith("wayland"))
                Wayland = true;
            else if (!Name.isEmpty())
                return {};
        }
        if ((X && XServerAnswers()) || (Wayland && WaylandAnswers()))
            return {};
        NoDisplay(Program, X, Wayland);
    }
    const bool X = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool Wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    if (X && XServerAnswers())
        return QByteArrayLiteral("xcb");
    if (Wayland && WaylandAnswers())
        return QByteArrayLiteral("wayland");
    NoDisplay(Program, X, Wayland);
}

} // namespace

void TApplication::Initialize(int& Argc, char** Argv) {
    char* Program = Argc > 0 ? Argv[0] : const_cast<char*>("lorem-filler");
    static QByteArray Platform = ChoosePlatform(Program);
    // The program takes no command-line options: the toolkit sees only the program name,
    // and the platform where one is chosen here.
    static char PlatformOption[] = "-platform";
    static char* ToolkitArgv[] = {Program, PlatformOption, Platform.data(), nullptr};
    static int ToolkitArgc = Platform.isEmpty() ? 1 : 3;
    String::SetAllocator(QtStringStorage);
    FToolkit->App = std::make_unique<QApplication>(ToolkitArgc, ToolkitArgv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(ContainerAccessible);
    QCoreApplication::setApplicationVersion(QStringLiteral(LOREM_VERSION));
    // The desktop matches the window to the installed entry of this name, and with it
    // to the entry's icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(LOREM_APP_ID));
    // The program's own drawing, the one it installs for the desktop too. Looking it up in
    // the icon theme instead took a tenth of the start-up time.
    QApplication::setWindowIcon(ProgramIcon());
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
