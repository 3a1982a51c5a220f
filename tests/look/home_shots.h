#pragma once
// The pictures of the home dashboard: the development daemon's sample
// account online (with a new version announced), the same offline, and an
// empty account, each in the light and the dark theme.

#include "agents_shots.h"

bool captureHomeScreens(const QString& out, const SizedCapture& capture);
