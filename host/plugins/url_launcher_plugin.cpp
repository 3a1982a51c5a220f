/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/url_launcher.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvUrlLauncherPluginRegister, "quorval/url_launcher")
