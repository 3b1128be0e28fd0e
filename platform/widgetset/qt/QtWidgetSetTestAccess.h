#pragma once

// For the Qt widget set's tests and benchmarks only: what they reach inside it beyond the
// widget-set interface, the widget behind a handle (QtWidget).

#include "QtHandle.h"
