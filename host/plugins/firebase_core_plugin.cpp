/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/firebase_core.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvFirebaseCorePluginRegister, "quorval/firebase_core")
