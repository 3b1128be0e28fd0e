#pragma once

#include "uF_lorem.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

// A freshly started main window for each test, shown as the program shows it.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        Application->SetTitle("Lorem Filler");
        Application->CreateForm(frmLorem);
        Form = frmLorem;
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Handle()));
        QApplication::setActiveWindow(Form->Handle());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Handle()));
    }
    void TearDown() override {
        delete frmLorem;
        frmLorem = nullptr;
        String::SetAllocator(SavedAllocator);
        Application->OnShowMessageBox = nullptr;
    }

    static QByteArray ClipboardText() {
        const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
        return Data ? Data->data(QStringLiteral("text/plain")) : QByteArray();
    }
    static void SetClipboard(const QString& Text) { QGuiApplication::clipboard()->setText(Text); }

    static QWidget* W(const TControl* Control) { return Control->Handle(); }

    TfrmLorem* Form = nullptr;
    String::Allocator SavedAllocator = String::GetAllocator();
};
