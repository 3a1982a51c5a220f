#pragma once
// The pictures of the vault screen: the documents (all, a category, a
// search that finds nothing), its dialogs and sheet (category, deletion,
// edit, PDF import with the analysis of a small PDF, export result, the
// accountant's address) and the failure banner, on the development
// daemon's vault, then on an empty vault.

#include "sandbox_shots.h"

bool captureVaultScreens(const QString& out, const Capture& capture);
