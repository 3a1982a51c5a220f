/*
 * Exports the entry point that hooks a message-ignoring handler to quorval/speech_recognition.
 */
#include "stub_plugin.h"

QV_DEFINE_STUB_PLUGIN(QvSpeechPluginRegister, "quorval/speech_recognition")
