/*
 * Runs the account deletion call against a local HTTPS server and checks what is sent, what is
 * logged and which failure text comes back. One server serves the whole run: a test sets its
 * answer, makes the call, then looks at the failure or at the recorded requests. Qt Test runs the
 * slots in the order they are declared, and the certificate test ends by trusting the certificate,
 * so it has to stay ahead of the tests that expect a connection.
 */
#include "core/platform/account_deletion.h"
#include "core/request_error.h"
#include "loopback_https_server.h"
#include "support/task_wait.h"
#include "support/test_env.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

// The account deletion call against a loopback HTTPS server of the test's
// own: TLS verification stays on, so the server's throwaway certificate is
// refused until the test trusts it.
class TestAccountDeletion : public QObject {
    Q_OBJECT
    std::unique_ptr<LoopbackHttpsServer> m_server;

    // Waits for the call to end and hands back its failure as text, type prefix included
    // ("Exception: Erreur 500"), so tests compare one string.
    QString failureOf(const QString& token = QStringLiteral("jeton-secret"))
    {
        return TaskWait::failureText(AccountDeletion::deleteAccount(token));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LoopbackHttpsServer>();
        QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
        AccountDeletion::setEndpoint(m_server->url());
    }
    // The endpoint is set through a static call and would outlive the server, so it is replaced at
    // the end.
    void cleanupTestCase() { AccountDeletion::setEndpoint({}); }

    // First, before the test trusts the certificate.
    void anUntrustedCertificateIsRefused()
    {
        // A good answer is ready, so a failure here cannot come from the response.
        m_server->respond(200, "{}");
        const QString failure = failureOf();
        // The wording comes from the TLS layer and varies, hence two accepted words.
        QVERIFY2(failure.contains(QStringLiteral("self-signed"), Qt::CaseInsensitive) ||
                     failure.contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
                 qPrintable(failure));
        // Nothing reached the function: the handshake failed first.
        QCOMPARE(m_server->requests().size(), 0);
        m_server->trustCertificate();
    }

    void aDeletionPostsTheBearerToken()
    {
        m_server->respond(200, "{\"ok\":true}");
        // Opened before the call, so the token check below covers whatever is logged while it
        // runs.
        LogCapture log;
        TaskWait::result(AccountDeletion::deleteAccount(QStringLiteral("jeton-secret")));
        // The attempt refused earlier left no request, so a count of 1 also shows the deletion is
        // not sent twice.
        QCOMPARE(m_server->requests().size(), 1);
        const LoopbackHttpsServer::Request& request = m_server->requests().last();
        QCOMPARE(request.line, QByteArray("POST /deleteAccount"));
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer jeton-secret"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.body, QByteArray("{}"));
        QVERIFY(!log.contains(QStringLiteral("jeton-secret")));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        // A text in "error" is shown as it is; the status 403 does not appear.
        QTest::newRow("an error member") << 403 << QByteArray("{\"error\":\"Jeton expiré\"}")
                                         << "Exception: Jeton expiré";
        QTest::newRow("no error member") << 500 << QByteArray("{\"detail\":\"x\"}") << "Exception: Erreur 500";
        // 42 is not a text, so the message falls back to the status, as when the member is absent.
        QTest::newRow("error not a text") << 500 << QByteArray("{\"error\":42}") << "Exception: Erreur 500";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>")
                                  << "Exception: Réponse illisible du service (HTTP 502)";
        // Valid JSON, but with no members to look up, so it counts as unreadable.
        QTest::newRow("not an object") << 500 << QByteArray("[\"error\"]")
                                       << "Exception: Réponse illisible du service (HTTP 500)";
        QTest::newRow("nested too deep") << 500 << QByteArray(200, '[') << "Exception: Réponse illisible du service (HTTP 500)";
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        m_server->respond(status, body);
        QCOMPARE(failureOf(), failure);
    }

    // A function that never answers ends in a time-out failure, not a hang.
    void aSilentFunctionTimesOut()
    {
        m_server->staySilent();
        ShortReadinessWaits shortWaits;
        QVERIFY(failureOf().startsWith(QStringLiteral("TimeoutException: ")));
        // Puts an answer back, so the shared server is not left silent.
        m_server->respond(200, "{}");
    }
};

QUORVAL_TEST_MAIN(TestAccountDeletion)
#include "test_account_deletion.moc"
