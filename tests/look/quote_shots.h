#pragma once
// The pictures of the catalogue and of the quote from a photograph, on the
// development daemon's catalogue and sandbox.

#include "sandbox_shots.h"

bool captureQuoteScreens(const QString& out, const Capture& capture);
