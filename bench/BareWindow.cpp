// The least a Qt Widgets program shows: one window with one button. StartupBench starts
// it beside the program, the same way, as the measure of what Qt itself takes.

#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QWidget Window;
    QPushButton Button(QStringLiteral("Button"), &Window);
    Window.show();
    return App.exec();
}
