#pragma once
// The pictures of a contact's page (a full one and a bare one), its
// interaction dialog, the pipeline board and the CRM charts (with contacts
// and without), on the development daemon's contacts and documents.

#include "sandbox_shots.h"

bool captureCrmViewScreens(const QString& out, const Capture& capture);
