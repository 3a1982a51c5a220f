#pragma once
// The pictures of the document list, the document editor with its pickers,
// the preview and the PDF page, on the development daemon's documents and
// contacts.

#include "sandbox_shots.h"

bool captureDocumentScreens(const QString& out, const Capture& capture);
