/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/sharing.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvSharingPluginRegister, "quorval/sharing")
