#pragma once

// Inside the Qt widget set only: speed buttons.

#include "QtHandle.h"

#include <QToolButton>

class TQtSpeedButton : public TQtHandle<TWSSpeedButton, QToolButton> {
public:
    explicit TQtSpeedButton(TWSControlEvents& Events);
    void SetCaption(const String& Value) override;
    void SetFlat(bool Value) override;
};
