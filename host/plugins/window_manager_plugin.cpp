/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/window_manager.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvWindowManagerPluginRegister, "quorval/window_manager")
