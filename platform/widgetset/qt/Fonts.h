#pragma once

// Inside the Qt widget set only.

#include "Graphics.h"

#include <QFont>

// The toolkit font for a layout font. Tahoma is used where it is installed (or where
// Wine's copy can be loaded); elsewhere the desktop's sans-serif font stands in.
QFont MakeFont(const TFont& Font);
