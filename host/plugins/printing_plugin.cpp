/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/printing.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvPrintingPluginRegister, "quorval/printing")
