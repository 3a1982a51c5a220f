// The plugin stand-ins: each one attaches its message channel to the engine
// through the registrar it is given, and does nothing else.
#pragma once

#include "quorval_engine.h"

namespace stub_plugin {

inline void ignoreMessage(const char*, const uint8_t*, size_t, void*) {}

}  // namespace stub_plugin

#define QV_DEFINE_STUB_PLUGIN(entryPoint, channel)                                       \
  extern "C" __declspec(dllexport) void entryPoint(QvPluginRegistrarRef registrar) {     \
    QvMessengerSetChannelHandler(QvPluginRegistrarGetMessenger(registrar), channel,      \
                                 &stub_plugin::ignoreMessage, nullptr);                  \
  }
