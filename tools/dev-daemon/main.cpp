// The development daemon: a stand-in for the backend on 127.0.0.1 that keeps
// its records in memory, so that the application runs on one machine.
// Usage: quorval-dev-daemon [--port N] [--frame-log FILE]
//   --port       default: the build's daemon port
//   --frame-log  appends every frame received, one a line (the end-to-end
//                test counts what reached the daemon)

#include "account_functions.h"
#include "catalogue_records.h"
#include "chat_agent.h"
#include "core/log.h"
#include "crm_import.h"
#include "crm_records.h"
#include "devis_mailbox.h"
#include "devis_records.h"
#include "photo_quote.h"
#include "privacy_records.h"
#include "procedure_store.h"
#include "sandbox_records.h"
#include "session_store.h"
#include "settings_records.h"
#include "support/daemon_peer.h"
#include "task_store.h"
#include "tresorerie_records.h"
#include "coffre_records.h"
#include "update_endpoint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <chrono>

#include "core/build_config.h"

namespace {
// A chrono duration lets QTimer::setInterval do the unit conversion: 20 s becomes 20000 ms.
constexpr auto kPingPeriod = std::chrono::seconds(20);
}

// Everything lives in this one stack frame until the event loop ends. The peer is declared first,
// so it is destroyed last, after the objects that hold a reference to it. The result is 1 when the
// frame log cannot be opened or the port cannot be listened on, otherwise the exit code of the
// event loop.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorval-dev-daemon"));

    QCommandLineParser parser;
    parser.addHelpOption();
    // Option values are text, so the numeric default from the build is turned into a string here
    // and read back with toUInt below.
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("port"),
                                  QString::number(BuildConfig::defaultDaemonPort));
    parser.addOption(portOption);
    QCommandLineOption frameLogOption(QStringLiteral("frame-log"),
                                      QStringLiteral("File to append received frames to."),
                                      QStringLiteral("file"));
    parser.addOption(frameLogOption);
    // process() ends the program by itself on --help or an unknown option, so nothing after this
    // line runs in those cases.
    parser.process(app);

    DaemonPeer peer;
    SessionStore sessions;
    sessions.addSamples();
    sessions.install(peer);
    SettingsRecords settings(peer);
    settings.addSamples();
    ChatAgent agent(peer, sessions);
    DevisRecords documents;
    documents.install(peer);
    CrmRecords contacts;
    contacts.install(peer);
    ProcedureStore procedures;
    procedures.install(peer);
    TaskStore tasks;
    tasks.install(peer);
    SandboxRecords sandbox(peer);
    CrmImport contactImport(contacts, sandbox);
    contactImport.install(peer);
    CatalogueRecords catalogue;
    catalogue.install(peer);
    PhotoQuote photoQuote(peer, sandbox);
    TresorerieRecords ledger;
    ledger.install(peer);
    // Both callbacks read the live records when called, so documents created later in the run are
    // seen too. They capture by reference, which is why the documents and the ledger are declared
    // before the vault.
    CoffreRecords vault({[&documents] {
                             return documents.handle(QStringLiteral("devis.list"), Json::object())
                                 .result["documents"];
                         },
                         [&ledger] { return ledger.entries(); }});
    vault.install(peer);
    DevisMailbox mailbox;
    mailbox.install(peer);
    UpdateEndpoint updates;
    // Each pair gives a path inside the archive and a function that fetches its content at export
    // time, not now. A slash in the path puts the file in a folder of the archive.
    PrivacyRecords privacy({
        {QStringLiteral("crm/contacts.json"),
         [&contacts] { return contacts.handle(QStringLiteral("crm.list"), Json::object()).result; }},
        {QStringLiteral("devis/documents.json"),
         [&documents] { return documents.handle(QStringLiteral("devis.list"), Json::object()).result; }},
        {QStringLiteral("tresorerie/mouvements.json"), [&ledger] { return ledger.entries(); }},
        {QStringLiteral("profil.json"), [&settings] { return settings.profile(); }},
    });
    privacy.install(peer);
    AccountFunctions functions;
    // "ping" and "auth.set_token" answer ok with an empty result (the peer's
    // default); "auth.identify" carries no id and gets no reply.

    QFile frameLog(parser.value(frameLogOption));
    if (parser.isSet(frameLogOption)) {
        // Append mode keeps the lines of earlier runs, so whoever counts frames has to start from
        // a new file or from a known length.
        if (!frameLog.open(QIODevice::WriteOnly | QIODevice::Append)) {
            Log::line(
                u"DevDaemon",
                QStringLiteral("Journal des trames impossible : %1").arg(frameLog.fileName()));
            return 1;
        }
        QObject::connect(&peer, &DaemonPeer::frameReceived, [&frameLog](const QString& frame) {
            frameLog.write(frame.toUtf8() + '\n');
            // Without the flush, lines would wait in the buffer of QFile, and another process
            // reading the log during the run would miss the latest frames.
            frameLog.flush();
        });
    }

    const quint16 port = quint16(parser.value(portOption).toUInt());
    // Listening starts once the handlers and the frame log are in place, so that the first client
    // finds them ready.
    if (!peer.listen(port)) {
        Log::line(u"DevDaemon", QStringLiteral("Écoute impossible sur 127.0.0.1:%1").arg(port));
        return 1;
    }
    Log::line(u"DevDaemon", QStringLiteral("Prêt sur %1").arg(peer.url()));
    QObject::connect(&peer, &DaemonPeer::clientConnected,
                     [] { Log::line(u"DevDaemon", QStringLiteral("Client connecté")); });

    QTimer pings;
    pings.setInterval(kPingPeriod);
    // The timer runs whether or not a client is connected, and its first ping comes after one full
    // period, not at the start.
    QObject::connect(&pings, &QTimer::timeout, &peer, &DaemonPeer::sendPing);
    pings.start();

    return app.exec();
}
