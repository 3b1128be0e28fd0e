#include "Forms.h"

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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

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

using TReply = std::unique_ptr<void, decltype(&std::free)>;

TReply Reply(void* Data) {
    return TReply(Data, &std::free);
}

// The window manager's frame around Window, which is not mapped yet, as the window
// manager tells it on request (_NET_REQUEST_FRAME_EXTENTS); none where it does not.
QMargins FrameBeforeMapping(QWidget* Window) {
    auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* Connection = X11 ? X11->connection() : nullptr;
    if (!Connection)
        return {};
    const auto Id = static_cast<xcb_window_t>(Window->winId());
    const auto AtomCookie = [&](const char* Name) {
        return xcb_intern_atom(Connection, false, std::strlen(Name), Name);
    };
    const auto Atom = [&](xcb_intern_atom_cookie_t Cookie) -> xcb_atom_t {
        const auto R = Reply(xcb_intern_atom_reply(Connection, Cookie, nullptr));
        return R ? static_cast<xcb_intern_atom_reply_t*>(R.get())->atom : XCB_ATOM_NONE;
    };
    const auto Geometry = xcb_get_geometry(Connection, Id);
    const auto SupportedCookie = AtomCookie("_NET_SUPPORTED");
    const auto RequestCookie = AtomCookie("_NET_REQUEST_FRAME_EXTENTS");
    const auto ExtentsCookie = AtomCookie("_NET_FRAME_EXTENTS");
    const auto GeometryReply = Reply(xcb_get_geometry_reply(Connection, Geometry, nullptr));
    const xcb_atom_t Supported = Atom(SupportedCookie), Request = Atom(RequestCookie),
                     Extents = Atom(ExtentsCookie);
    if (!GeometryReply || !Supported || !Request || !Extents)
        return {};
    const xcb_window_t Root = static_cast<xcb_get_geometry_reply_t*>(GeometryReply.get())->root;

    // Only a window manager that says it answers is asked; the others would keep us waiting.
    const auto SupportedReply = Reply(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, false, Root, Supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    auto* List = static_cast<xcb_get_property_reply_t*>(SupportedReply.get());
    if (!List || List->format != 32)
        return {};
    const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(List));
    const int Count = xcb_get_property_value_length(List) / 4;
    if (std::find(Atoms, Atoms + Count, Request) == Atoms + Count)
        return {};

    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Id;
    Message.type = Request;
    xcb_send_event(Connection, false, Root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&Message));
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    for (;;) {
        const auto R = Reply(xcb_get_property_reply(
            Connection, xcb_get_property(Connection, false, Id, Extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        auto* Value = static_cast<xcb_get_property_reply_t*>(R.get());
        if (Value && Value->format == 32 && xcb_get_property_value_length(Value) == 16) {
            const auto* E = static_cast<const std::uint32_t*>(xcb_get_property_value(Value));
            // Left, right, top, bottom in the server's pixels.
            const qreal Ratio = Window->devicePixelRatioF();
            return QMargins(qRound(E[0] / Ratio), qRound(E[2] / Ratio), qRound(E[1] / Ratio),
                            qRound(E[3] / Ratio));
        }
        if (std::chrono::steady_clock::now() >= Deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

void TForm::Show() {
    QWidget* Window = Handle();
    if (FPosition == poScreenCenter) {
        const QRect Area =
            (Window->screen() ? Window->screen() : QGuiApplication::primaryScreen())->geometry();
        // The whole window, frame included, is centred where the window manager tells its
        // frame before the window appears; elsewhere the client area is. setGeometry places
        // the client area, leaving the frame to the window manager.
        const QMargins Frame = FrameBeforeMapping(Window);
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
