#pragma once
// The pictures of the treasury screen: the month's entries, the analysis
// tab, the entry dialog (new, changed, refused), on the development daemon's
// ledger, then on an empty ledger.

#include "sandbox_shots.h"

bool captureTreasuryScreens(const QString& out, const Capture& capture);
