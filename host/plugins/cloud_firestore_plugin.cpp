/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/cloud_firestore.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvCloudFirestorePluginRegister, "quorval/cloud_firestore")
