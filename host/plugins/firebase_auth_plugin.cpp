/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/firebase_auth.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvFirebaseAuthPluginRegister, "quorval/firebase_auth")
