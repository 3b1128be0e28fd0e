#include "QtWidgetSet.h"

#include "Clipboard.h"
#include "EndSignals.h"
#include "ProgramIcon.h"
#include "QtButtons.h"
#include "QtDisplay.h"
#include "QtExtCtrls.h"
#include "QtForm.h"
#include "QtSpin.h"
#include "QtStdCtrls.h"
#include "SharedText.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

// The program's icon (icon.qrc), which the library itself holds.
static void LoadIcon() {
    Q_INIT_RESOURCE(icon);
}

TWidgetSet& WidgetSet() {
    static TQtWidgetSet Set;
    return Set;
}

namespace {

// Our widgets that Qt would present wrongly say what they are (TAccessibleRole).
QAccessibleInterface* RoleAccessible(const QString&, QObject* Object) {
    auto* Widget = qobject_cast<QWidget*>(Object);
    if (const auto* Role = dynamic_cast<const TAccessibleRole*>(Object); Widget && Role)
        return new QAccessibleWidget(Widget, Role->AccessibleRole());
    return nullptr;
}

} // namespace

TQtWidgetSet::TQtWidgetSet() = default;

TQtWidgetSet::~TQtWidgetSet() = default;

std::unique_ptr<TWSForm> TQtWidgetSet::CreateForm(TWSControlEvents& Events) {
    return std::make_unique<TQtForm>(Events);
}

std::unique_ptr<TWSPanel> TQtWidgetSet::CreatePanel(TWSControlEvents& Events) {
    return std::make_unique<TQtPanel>(Events);
}

std::unique_ptr<TWSControl> TQtWidgetSet::CreateLabel(TWSControlEvents& Events) {
    return std::make_unique<TQtLabel>(Events);
}

std::unique_ptr<TWSControl> TQtWidgetSet::CreateButton(TWSControlEvents& Events) {
    return std::make_unique<TQtButton>(Events);
}

std::unique_ptr<TWSSpeedButton> TQtWidgetSet::CreateSpeedButton(TWSControlEvents& Events) {
    return std::make_unique<TQtSpeedButton>(Events);
}

std::unique_ptr<TWSCheckBox> TQtWidgetSet::CreateCheckBox(TWSControlEvents& Events) {
    return std::make_unique<TQtCheckBox>(Events);
}

std::unique_ptr<TWSRadioGroup> TQtWidgetSet::CreateRadioGroup(TWSControlEvents& Events) {
    return std::make_unique<TQtRadioGroup>(Events);
}

std::unique_ptr<TWSSpinEdit> TQtWidgetSet::CreateSpinEdit(TWSSpinEditEvents& Events) {
    return std::make_unique<TQtSpinEdit>(Events);
}

std::unique_ptr<TWSMemo> TQtWidgetSet::CreateMemo(TWSMemoEvents& Events) {
    return std::make_unique<TQtMemo>(Events);
}

void TQtWidgetSet::Initialize(int& Argc, char** Argv, TWSApplicationEvents& Events) {
    FEvents = &Events;
    char* Program = Argc > 0 ? Argv[0] : const_cast<char*>("lorem-filler");
    KeepSessionBusFromStarting();
    static QByteArray Platform = ChooseDisplayPlatform(Program);
    // The program takes no command-line options: the toolkit sees only the program name,
    // and the platform where one is chosen here.
    static char PlatformOption[] = "-platform";
    static char* ToolkitArgv[] = {Program, PlatformOption, Platform.data(), nullptr};
    static int ToolkitArgc = Platform.isEmpty() ? 1 : 3;
    FApplication = std::make_unique<QApplication>(ToolkitArgc, ToolkitArgv);
    DisplayStarted();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(RoleAccessible);
    QCoreApplication::setApplicationVersion(QStringLiteral(LOREM_VERSION));
    // The desktop matches the window to the installed entry of this name, and with it
    // to the entry's icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(LOREM_APP_ID));
    // The program's own drawing, the one it installs for the desktop too: built in, as a
    // lookup in the icon theme costs a tenth of the start-up time.
    LoadIcon();
    QApplication::setWindowIcon(ProgramIcon());
}

void TQtWidgetSet::Finalize() {
    FApplication.reset();
}

void TQtWidgetSet::SetTitle(const String& Title) {
    QGuiApplication::setApplicationDisplayName(ToQString(Title));
}

void TQtWidgetSet::Run() {
    {
        // A signal to end closes the windows as the close box does, which ends the loop as Exit
        // does: the window goes at once, and the clipboard is handed over the same way.
        TEndSignals Signals([] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
        QApplication::exec();
    }
    KeepClipboardAfterExit();
}

void TQtWidgetSet::Quit() {
    // Queued, as Windows posts its quit message: Qt ignores a quit while no loop runs.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Long texts live in memory that the clipboard's keeper maps after the program's end; long fill
// texts are mapped from one block of the repeated source.
TTextMemory TQtWidgetSet::TextMemory() {
    return {AllocateSharedText, RepeatFillText};
}

void TQtWidgetSet::ShowErrorBox(const String& Caption, const String& Text, TWSControl* Owner) {
    QMessageBox Box(QMessageBox::Critical, ToQString(Caption), ToQString(Text), QMessageBox::Ok,
                    QtWidget(Owner));
    Box.exec();
}

void TQtWidgetSet::SetCursor(TCursor Cursor) {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (Cursor == crHourGlass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The handler that set the cursor may keep the loop busy for a while: the change goes to
    // the X server at once, so that the user sees it.
    if (auto* X11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* Connection = X11->connection())
            xcb_flush(Connection);
}

void TQtWidgetSet::SetClipboardText(const String& Text) {
    ::SetClipboardText(Text, FEvents);
}

std::string TQtWidgetSet::ClipboardRefusal() {
    return ::ClipboardRefusal();
}

int TQtWidgetSet::TextHeight(const TFont& Font) {
    return QFontMetrics(Font.Name.IsEmpty() ? QApplication::font() : MakeFont(Font)).height();
}

std::u32string TQtWidgetSet::DecimalSeparator() {
    return QLocale().decimalPoint().toStdU32String();
}
