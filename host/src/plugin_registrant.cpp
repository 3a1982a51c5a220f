/*
 * Registers the native plugins by walking a fixed table. For each entry the engine supplies a
 * registrar under the plugin's name, and the entry point attaches the plugin through it.
 */
#include "plugin_registrant.h"

#include "quorval_plugins.h"

namespace {

struct PluginEntry {
  const char* name;
  void (*registerWithRegistrar)(QvPluginRegistrarRef registrar);
};

// Always registered in this order.
constexpr PluginEntry kPlugins[] = {
    {QV_CLOUD_FIRESTORE_PLUGIN_NAME, &QvCloudFirestorePluginRegister},
    {QV_FIREBASE_AUTH_PLUGIN_NAME, &QvFirebaseAuthPluginRegister},
    {QV_FIREBASE_CORE_PLUGIN_NAME, &QvFirebaseCorePluginRegister},
    {QV_NOTIFICATIONS_PLUGIN_NAME, &QvNotificationsPluginRegister},
    {QV_PRINTING_PLUGIN_NAME, &QvPrintingPluginRegister},
    {QV_SCREEN_INFO_PLUGIN_NAME, &QvScreenInfoPluginRegister},
    {QV_SHARING_PLUGIN_NAME, &QvSharingPluginRegister},
    {QV_SPEECH_PLUGIN_NAME, &QvSpeechPluginRegister},
    {QV_URL_LAUNCHER_PLUGIN_NAME, &QvUrlLauncherPluginRegister},
    {QV_WINDOW_MANAGER_PLUGIN_NAME, &QvWindowManagerPluginRegister},
};

}  // namespace

void registerPlugins(QvEngineRef engine) {
  for (const PluginEntry& plugin : kPlugins) {
    // Name and entry point must match within an entry: a mixed-up pair would still compile, but
    // give a plugin the registrar of another.
    plugin.registerWithRegistrar(QvEngineGetPluginRegistrar(engine, plugin.name));
  }
}
