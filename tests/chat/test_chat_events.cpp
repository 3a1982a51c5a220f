// The events the daemon pushes, through the test peer and the link, into
// the conversation: one table of fixtures, then the authorisation requests
// and the events of the wrong shape.
#include "chat_fixture.h"
#include "core/platform/url_launcher.h"
#include "support/recording_launcher.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

using Events = QList<QPair<QString, QByteArray>>; // type, payload (JSON, ' for ")

Json payloadOf(const QByteArray& text)
{
    // Every apostrophe becomes a double quote, so the texts in these tables cannot contain one.
    // The copy is needed because replace() changes the array in place. Empty text gives a null
    // Json without going through the parser; the tests that allow it send a frame without a
    // payload instead.
    return text.isEmpty() ? Json() : Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

} // namespace

// Each test builds its own ChatFixture, sends events from the peer, waits for a round trip so that
// they have been handled, then compares the conversation line by line.
class TestChatEvents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventsBecomeMessagesAndChips_data()
    {
        QTest::addColumn<Events>("events");
        // One line per message, "type|text|status|detail". A message that is not a tool chip has
        // neither status nor detail, so its line ends with "||".
        QTest::addColumn<QStringList>("conversation");
        QTest::addColumn<QString>("progressDetail"); // "-": none
        QTest::addColumn<double>("progressValue");   // -1: none

        // The two defaults are what the test reads when the provider has no progress, so a row
        // names them only if progress is expected.
        auto row = [](const char* name, Events events, QStringList conversation,
                      QString detail = "-", double value = -1) {
            QTest::newRow(name) << events << conversation << detail << value;
        };
        const QString long200(200, u'e');
        const QByteArray prompt41 = "Logo de menuiserie en bois clair, sobre !";
        // One character past the limit of 40 used further down. The text is plain ASCII, so its
        // bytes and its characters count the same.
        QVERIFY(prompt41.size() == 41);

        row("escalation with its reason", {{"model.escalated", "{'reason':'Contexte long'}"}},
            {"toolUse|model_escalated|done|Contexte long"});
        // An empty payload here means that the frame has no payload key at all.
        row("escalation without a reason", {{"model.escalated", ""}},
            {"toolUse|model_escalated|done|"});
        row("task started, no name", {{"scheduled_task.started", "{}"}},
            {"toolUse|Automatisation|executing|"});
        // The end of a task updates the chip of the same name, then adds the reply as a separate
        // message under the task's name.
        row("task completed with its reply",
            {{"scheduled_task.started", "{'name':'Relances'}"},
             {"scheduled_task.completed", "{'name':'Relances','reply':'2 relances envoyées.'}"}},
            {"toolUse|Relances|done|", "agent|⚡ **Relances**\n\n2 relances envoyées.||"});
        // Without a reply the chip still ends, but no message is added.
        row("task completed with an empty reply",
            {{"scheduled_task.started", "{'name':'Relances'}"},
             {"scheduled_task.completed", "{'name':'Relances'}"}},
            {"toolUse|Relances|done|"});
        // The 200 characters are cut to the first 120, followed by an ellipsis.
        row("task error cut at 120 characters",
            {{"scheduled_task.started", "{'name':'Export'}"},
             {"scheduled_task.error", "{'name':'Export','error':'" + long200.toUtf8() + "'}"}},
            {"toolUse|Export|error|", "error|⚡ Export : " + long200.left(120) + "…||"});
        // No chip was started for this task, and the error does not create one: only the message
        // appears.
        row("task error without text", {{"scheduled_task.error", "{'name':'Export'}"}},
            {"error|⚡ Export : Erreur inconnue||"});
        // Both keys are given to show which one wins: the file name, not the last part of the
        // path, which would be "y".
        row("tool with a file name",
            {{"tool.use", "{'name':'fs_read_file','args':{'filename':'devis.md','path':'/x/y'}}"}},
            {"toolUse|fs_read_file|executing|devis.md"});
        // Four backslashes here are two in the JSON and one in the path, which is
        // C:\dossier/sous\final.md. The name is what follows the last separator of either kind.
        row("path with both separators",
            {{"tool.use",
              "{'name':'fs_write_file','args':{'path':'C:\\\\dossier/sous\\\\final.md'}}"}},
            {"toolUse|fs_write_file|executing|final.md"});
        row("url gives its host",
            {{"tool.use",
              "{'name':'browser_open','args':{'url':'https://www.impots.gouv.fr/pro?x=1'}}"}},
            {"toolUse|browser_open|executing|www.impots.gouv.fr"});
        // The space makes the host invalid, so the raw text is shown instead, cut to its first 40
        // characters and an ellipsis: "longue" is lost.
        row("url that does not parse",
            {{"tool.use", "{'name':'browser_open','args':{'url':'http://exa "
                          "mple.fr/une-adresse-vraiment-longue'}}"}},
            {"toolUse|browser_open|executing|http://exa mple.fr/une-adresse-vraiment-…"});
        // Only the final "!" is lost. The space before it is the 40th character and stays in front
        // of the ellipsis.
        row("image prompt cut at 40",
            {{"tool.use", "{'name':'image_generate','args':{'prompt':'" + prompt41 + "'}}"}},
            {"toolUse|image_generate|executing|" + QString::fromUtf8(prompt41.left(40)) + "…"});
        row("image without a prompt", {{"tool.use", "{'name':'image_generate','args':{}}"}},
            {"toolUse|image_generate|executing|"});
        row("no args, no name", {{"tool.use", "{}"}}, {"toolUse|outil|executing|"});
        // An end without a start adds nothing: it only ever updates a chip that exists.
        row("done for a tool without a chip",
            {{"tool.use", "{'name':'fs_read_file','status':'done'}"}}, {});
        // Of two chips with the same name, the later one takes the status and the earlier one
        // stays as it was.
        row("the latest chip of a name is updated",
            {{"tool.use", "{'name':'browser_screenshot'}"},
             {"tool.use", "{'name':'browser_screenshot'}"},
             {"tool.use", "{'name':'browser_screenshot','status':'error'}"}},
            {"toolUse|browser_screenshot|executing|", "toolUse|browser_screenshot|error|"});
        // The status word goes to the chip unchanged, even when it is neither 'done' nor 'error'.
        row("another status word is kept",
            {{"tool.use", "{'name':'gmail_create_draft'}"},
             {"tool.use", "{'name':'gmail_create_draft','status':'skipped'}"}},
            {"toolUse|gmail_create_draft|skipped|"});
        // A new report removes the previous progress chip and adds its own at the end, which is
        // why it now comes after fs_read_file. The value is 4 / 10 = 0.4.
        row("one progress chip at a time",
            {{"tool.use", "{'name':'report_progress','args':{'found':3,'total':10}}"},
             {"tool.use", "{'name':'fs_read_file'}"},
             {"tool.use", "{'name':'report_progress','args':{'found':4,'total':10}}"}},
            {"toolUse|fs_read_file|executing|", "toolUse|report_progress|executing|4/10 éléments"},
            "4/10 éléments", 0.4);
        // `found` comes as text and `total` as a number; both must be read, giving 7 / 20 = 0.35.
        // The label takes the place of "éléments".
        row("progress with its label",
            {{"tool.use",
              "{'name':'report_progress','args':{'found':'7','total':20,'label':'factures'}}"}},
            {"toolUse|report_progress|executing|7/20 factures"}, "7/20 factures", 0.35);
        // The second report replaces the first chip and also clears the progress, as it has no
        // total to compute it from.
        row("progress without a total",
            {{"tool.use", "{'name':'report_progress','args':{'found':3,'total':10}}"},
             {"tool.use", "{'name':'report_progress','args':{'found':3}}"}},
            {"toolUse|report_progress|executing|"});
        // The text is still shown, but there is no value, as it would mean dividing by zero.
        row("progress over zero",
            {{"tool.use", "{'name':'report_progress','args':{'found':3,'total':0}}"}},
            {"toolUse|report_progress|executing|3/0 éléments"}, "3/0 éléments");
        // 12 / 10 would be 1.2; the value is capped at 1.0 while the text keeps the real figures.
        row("progress past its total",
            {{"tool.use", "{'name':'report_progress','args':{'found':12,'total':10}}"}},
            {"toolUse|report_progress|executing|12/10 éléments"}, "12/10 éléments", 1.0);
        // Without args the earlier chip stays and a second one is added, yet the current progress
        // is cleared: this row keeps the "-" and -1 defaults.
        row("progress without args removes nothing",
            {{"tool.use", "{'name':'report_progress','args':{'found':1,'total':4}}"},
             {"tool.use", "{'name':'report_progress'}"}},
            {"toolUse|report_progress|executing|1/4 éléments",
             "toolUse|report_progress|executing|"});
        // Neither a finished tool, nor a type the conversation does not handle, nor an empty type
        // leaves a trace.
        row("a finished tool and other types are ignored",
            {{"tool.done", "{'tool':'devis_create'}"}, {"agent.thinking", "{}"}, {"", "{}"}}, {});
    }

    void eventsBecomeMessagesAndChips()
    {
        QFETCH(Events, events);
        QFETCH(QStringList, conversation);
        QFETCH(QString, progressDetail);
        QFETCH(double, progressValue);

        ChatFixture f;
        QVERIFY(f.ready);
        for (const auto& [type, payload] : events) {
            // Sent as raw text, so that the frame really lacks the payload key.
            if (payload.isEmpty())
                f.peer.sendText(QStringLiteral(R"({"event_type":"%1"})").arg(type));
            else
                f.peer.pushEvent(type, payloadOf(payload));
        }
        // All the events have been handled once this returns, so what follows reads the final
        // state.
        f.roundTrip();
        QCOMPARE(f.conversation(), conversation);
        QCOMPARE(f.chat->currentProgressDetail().value_or(QStringLiteral("-")), progressDetail);
        // QCOMPARE allows for rounding between doubles, so a quotient such as 7 / 20 need not
        // match 0.35 bit for bit.
        QCOMPARE(f.chat->currentProgressValue().value_or(-1), progressValue);
    }

    void notifiesOnlyWhatItHandles()
    {
        ChatFixture f;
        QVERIFY(f.ready);
        // Created once the fixture is ready, so signals from the provider's first load are not
        // counted. push() waits for a round trip, which makes the counts below reliable.
        QSignalSpy changed(f.chat.get(), &ChatProvider::changed);
        f.push(QStringLiteral("tool.done"), Json{{"tool", "devis_create"}});
        f.push(QStringLiteral("inconnu"), Json::object());
        QCOMPARE(changed.size(), 0);
        f.push(QStringLiteral("tool.use"), Json{{"name", "fs_read_file"}, {"status", "done"}});
        QCOMPARE(changed.size(), 1); // nothing matched, listeners still told
        f.push(QStringLiteral("tool.use"), Json{{"name", "fs_read_file"}, {"image_b64", "iVBOR"}});
        f.push(QStringLiteral("tool.use"),
               Json{{"name", "fs_read_file"}, {"status", "done"}, {"image_b64", "PNG2"}});
        // One signal from the unmatched end, one from the new chip and one from its end.
        QCOMPARE(changed.size(), 3);
        // The image that comes with the end replaces the one from the start.
        QCOMPARE(f.chat->messages().back().imageB64(),
                 std::optional<QString>(QStringLiteral("PNG2")));
    }

    void eventsOfTheWrongShapeChangeNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("payload is a text") << "tool.use" << QByteArray("'x'");
        QTest::newRow("name is a number") << "tool.use" << QByteArray("{'name':42}");
        // The name matches the chip that the test creates first, so an event applied in part
        // before the error would show in the conversation.
        QTest::newRow("status is a list") << "tool.use" << QByteArray("{'name':'a','status':[]}");
        QTest::newRow("args is a text") << "tool.use" << QByteArray("{'name':'a','args':'b'}");
        // The figures are valid and only the label is wrong, so the event must be refused as a
        // whole, without leaving a progress chip.
        QTest::newRow("label is a number")
            << "tool.use"
            << QByteArray("{'name':'report_progress','args':{'found':1,'total':2,'label':3}}");
        QTest::newRow("image is an object")
            << "tool.use" << QByteArray("{'name':'a','status':'done','image_b64':{}}");
        QTest::newRow("task name is a number")
            << "scheduled_task.started" << QByteArray("{'name':1}");
        QTest::newRow("reply is a number")
            << "scheduled_task.completed" << QByteArray("{'name':'T','reply':2}");
        QTest::newRow("auth url is a number")
            << "google.auth_required" << QByteArray("{'auth_url':5}");
        QTest::newRow("reason is true") << "model.escalated" << QByteArray("{'reason':true}");
    }

    void eventsOfTheWrongShapeChangeNothing()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        ChatFixture f;
        QVERIFY(f.ready);
        // Gives the rows that name 'a' a chip they could damage.
        f.push(QStringLiteral("tool.use"), Json{{"name", "a"}});
        // Starts after the valid event, so the log line checked below can only come from the
        // malformed one.
        LogCapture log;
        f.push(type, payloadOf(payload));
        QCOMPARE(f.conversation(), QStringList{QStringLiteral("toolUse|a|executing|")});
        // The bad event must be reported in the log, not dropped in silence.
        QVERIFY(log.contains(QStringLiteral("[DaemonProvider] Erreur parsing")));

        // The conversation stays usable.
        f.push(QStringLiteral("tool.use"), Json{{"name", "a"}, {"status", "done"}});
        QCOMPARE(f.conversation(), QStringList{QStringLiteral("toolUse|a|done|")});
    }

    void authorisationRequests_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("externalOpens");
        QTest::addColumn<bool>("inAppOpens");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("conversation");

        // Contains underscores, which Markdown can take as emphasis, to show where the address is
        // escaped and where it is not.
        const QString url =
            QStringLiteral("https://accounts.example.com/o/oauth2/auth?client_id=a_b&scope=mail");
        const QByteArray payload =
            "{'message':'Connexion Google requise','auth_url':'" + url.toUtf8() + "'}";
        // The browser is tried first, and its success ends the attempt: the application is not
        // asked and no message is added.
        QTest::newRow("opened in the browser")
            << payload << true << false << QStringList{"external " + url} << QStringList();
        QTest::newRow("opened in the application")
            << payload << false << true << QStringList{"external " + url, "inApp " + url}
            << QStringList();
        // Both ways were tried and failed, so the address goes into the conversation twice:
        // unchanged as the link's target, and with its underscores escaped as the text to copy.
        QTest::newRow("not opened: a link to copy")
            << payload << false << false << QStringList{"external " + url, "inApp " + url}
            << QStringList{QStringLiteral(
                   "agent|Connexion Google requise\n\n👉 **[Cliquer ici pour autoriser dans le "
                   "navigateur](https://accounts.example.com/o/oauth2/"
                   "auth?client_id=a_b&scope=mail)"
                   "**\n\nSi rien ne s'ouvre, copie ce lien dans ton navigateur :\n\nhttps://"
                   "accounts.example.com/o/oauth2/auth?client\\_id=a\\_b&scope=mail||")};
        // A ")" would end the Markdown link early. In the target the parentheses become %28 and
        // %29, in the visible text they get a backslash, and the launcher is still asked for the
        // address as received. With no message in the payload, the default "Autorisation requise"
        // is used.
        QTest::newRow("an address that would break the link is escaped")
            << QByteArray("{'auth_url':'https://login.example.com/a)(javascript:alert(1))'}")
            << false << false
            << QStringList{"external https://login.example.com/a)(javascript:alert(1))",
                           "inApp https://login.example.com/a)(javascript:alert(1))"}
            << QStringList{QStringLiteral(
                   "agent|Autorisation requise\n\n👉 **[Cliquer ici pour autoriser dans le "
                   "navigateur](https://login.example.com/a%29%28javascript:alert%281%29%29)**"
                   "\n\nSi rien ne s'ouvre, copie ce lien dans ton navigateur :\n\nhttps://"
                   "login.example.com/a\\)\\(javascript:alert\\(1\\)\\)||")};
        // The launcher would accept either way, yet it is never asked: the scheme is checked
        // before any attempt, and only the message is shown.
        QTest::newRow("not https: never opened nor linked")
            << QByteArray("{'message':'Connexion Microsoft "
                          "requise','auth_url':'http://login.example.com/'}")
            << true << true << QStringList()
            << QStringList{QStringLiteral("agent|Connexion Microsoft requise||")};
        QTest::newRow("a script address")
            << QByteArray("{'auth_url':'javascript:alert(1)'}") << true << true << QStringList()
            << QStringList{QStringLiteral("agent|Autorisation requise||")};
        QTest::newRow("no address")
            << QByteArray("{'message':'Autorise Outlook'}") << true << true << QStringList()
            << QStringList{QStringLiteral("agent|Autorise Outlook||")};
        // An empty payload makes the test send microsoft.auth_required, so this row also covers
        // that second event type.
        QTest::newRow("nothing at all")
            << QByteArray("") << true << true << QStringList()
            << QStringList{QStringLiteral("agent|Autorisation requise||")};
    }

    void authorisationRequests()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, externalOpens);
        QFETCH(bool, inAppOpens);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, conversation);

        // Declared before the fixture, so it is in place when the event arrives and is removed
        // only after the provider is gone.
        InstalledLauncher launcher;
        launcher.state->externalOpens = externalOpens;
        launcher.state->inAppOpens = inAppOpens;
        ChatFixture f;
        QVERIFY(f.ready);
        if (payload.isEmpty())
            f.peer.sendText(QStringLiteral(R"({"event_type":"microsoft.auth_required"})"));
        else
            f.peer.pushEvent(QStringLiteral("google.auth_required"), payloadOf(payload));
        f.roundTrip();
        // Lists every attempt in order, including the ones that failed.
        QCOMPARE(launcher.state->asked, asked);
        QCOMPARE(f.conversation(), conversation);
    }
};

QUORVAL_TEST_MAIN(TestChatEvents)
#include "test_chat_events.moc"
