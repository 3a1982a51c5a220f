/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/screen_info.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvScreenInfoPluginRegister, "quorval/screen_info")
