#pragma once
// The pictures of the home dashboard: the development daemon's sample
// account online (with a new version announced), the same offline, and an
// empty account, each in the light and the dark theme.

#include "settings_shots.h"

// Each account is drawn by an engine of its own, so that the singletons it
// hands out are that account's holders.
bool captureHomeScreens(const QString& out, const EngineCapture& capture);
