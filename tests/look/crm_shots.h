#pragma once
// The pictures of the CRM screen (with contacts and without), the contact
// form (new and edited), the quick log sheet and the reminder's time
// picker, on the development daemon's contacts.

#include "sandbox_shots.h"

bool captureCrmScreens(const QString& out, const Capture& capture);
