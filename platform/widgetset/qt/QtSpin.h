#pragma once

// Inside the Qt widget set only: the spin edit.

#include "QtHandle.h"

#include <QAbstractSpinBox>

#include <cstdint>

// Typed text goes to the front end's rule; the arrows step through it as well. Equal
// limits are no limits, so the box itself never clamps.
class TSpinWidget : public QAbstractSpinBox {
    Q_OBJECT
    // Read by assistive technology, which asks a spin box for these by name.
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
    Q_PROPERTY(int minimum READ minimum CONSTANT)
    Q_PROPERTY(int maximum READ maximum CONSTANT)
    Q_PROPERTY(int stepSize READ stepSize CONSTANT)

public:
    explicit TSpinWidget(TWSSpinEditEvents& Events);
    QLineEdit* Editor() const { return lineEdit(); }

    void stepBy(int Steps) override { FEvents.Stepped(Steps); }

    int value() const { return FValue; }
    int minimum() const { return FMinimum; }
    int maximum() const { return FMaximum; }
    int stepSize() const { return FStep; }
    // What assistive technology is told; a change of the value is announced.
    void SetAccessibleValue(std::int32_t Value, std::int32_t Min, std::int32_t Max,
                            std::int32_t Step);

Q_SIGNALS:
    void valueChanged(int Value);

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool Refused(const QString& Typed) const;

    TWSSpinEditEvents& FEvents;
    int FValue = 0;
    int FMinimum = 0;
    int FMaximum = 0;
    int FStep = 1;
};

class TQtSpinEdit : public TQtHandle<TWSSpinEdit, TSpinWidget> {
public:
    explicit TQtSpinEdit(TWSSpinEditEvents& Events);
    String Text() const override;
    void SetText(const String& Value) override;
    void SetAccessibleValue(std::int32_t Value, std::int32_t Min, std::int32_t Max,
                            std::int32_t Step) override;
};
