#pragma once
// The pictures of the document list and the document editor with its
// pickers, on the development daemon's documents and contacts.

#include "sandbox_shots.h"

bool captureDocumentScreens(const QString& out, const Capture& capture);
