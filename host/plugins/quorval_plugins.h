// Registration entry points and names of the native plugins. The first three
// are linked into the program; the others live in their own DLLs beside it.
#ifndef QUORVAL_PLUGINS_H
#define QUORVAL_PLUGINS_H

#include "quorval_engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QV_CLOUD_FIRESTORE_PLUGIN_NAME "quorval.cloud_firestore"
#define QV_FIREBASE_AUTH_PLUGIN_NAME "quorval.firebase_auth"
#define QV_FIREBASE_CORE_PLUGIN_NAME "quorval.firebase_core"
#define QV_NOTIFICATIONS_PLUGIN_NAME "quorval.notifications"
#define QV_PRINTING_PLUGIN_NAME "quorval.printing"
#define QV_SCREEN_INFO_PLUGIN_NAME "quorval.screen_info"
#define QV_SHARING_PLUGIN_NAME "quorval.sharing"
#define QV_SPEECH_PLUGIN_NAME "quorval.speech_recognition"
#define QV_URL_LAUNCHER_PLUGIN_NAME "quorval.url_launcher"
#define QV_WINDOW_MANAGER_PLUGIN_NAME "quorval.window_manager"

// Linked into the program (and exported by it).
void QvCloudFirestorePluginRegister(QvPluginRegistrarRef registrar);
void QvFirebaseAuthPluginRegister(QvPluginRegistrarRef registrar);
void QvFirebaseCorePluginRegister(QvPluginRegistrarRef registrar);

// Imported from the plugin DLLs.
__declspec(dllimport) void QvNotificationsPluginRegister(QvPluginRegistrarRef registrar);
__declspec(dllimport) void QvPrintingPluginRegister(QvPluginRegistrarRef registrar);
__declspec(dllimport) void QvScreenInfoPluginRegister(QvPluginRegistrarRef registrar);
__declspec(dllimport) void QvSharingPluginRegister(QvPluginRegistrarRef registrar);
__declspec(dllimport) void QvSpeechPluginRegister(QvPluginRegistrarRef registrar);
__declspec(dllimport) void QvUrlLauncherPluginRegister(QvPluginRegistrarRef registrar);
__declspec(dllimport) void QvWindowManagerPluginRegister(QvPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
