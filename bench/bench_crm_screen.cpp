// The CRM screen on a large customer file, under Xvfb with the software
// renderer, the holder holding 10,000 contacts (tags, follow-ups, an extra
// object each):
//  - the screen shown: from the creation of the route's screen to its first
//    frame (the reminder card, statistics, filters and the list's first
//    cards) (target <= 100 ms);
//  - a search keystroke: from the change of the search field's text to the
//    next frame, through the holder's search and its list model (target <=
//    16 ms), a query typed and erased one character at a time.
// Floor of both: a bare ListView of 10,000 one-line Text delegates over a
// string list model, shown, then given the names that contain each query.
// Medians after a warm-up. Not a test: run it with `make bench`
// (bench/run.sh gives it its display).

#include "bench_report.h"

#include "core/json.h"
#include "core/platform/identity_service.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

constexpr int kContacts = 10000;
constexpr int kShowRounds = 9;
constexpr double kShowTargetMs = 100;
constexpr double kKeystrokeTargetMs = 16;

// Nobody signed in: the link stays down and the holder sends nothing.
class NobodyIdentity : public IdentityService {
public:
    QString currentUid() const override { return {}; }
    QCoro::Task<QString> idToken(bool) override { co_return QString(); }
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(const QString&, const QString&) override
    {
        co_return IdentityUser{};
    }
};

const char* const kFirst[] = {"Martin", "Hélène", "Claire", "Paul", "Jean-Paul",
                              "Sophie", "Thomas", "Lucie",  "Émile", "Nadia"};
const char* const kLast[] = {"Dupont", "Marchand", "Bernard", "Moreau", "Lefèvre",
                             "Garnier", "Girard",  "Perrin",  "Roux",   "Benali"};
const char* const kCompanies[] = {"", "SCI Les Tilleuls", "", "Boulangerie Moreau", "",
                                  "Hôtel du Parc", "Plomberie du Sud", "", "Atelier Roux", ""};
const char* const kStatuses[] = {"prospect", "client", "client", "partenaire", "inactif"};
const char* const kCategories[] = {"perso", "hebergement", "commerce", "artisan", "autre"};

Json listReply(qint64 now)
{
    Json contacts = Json::array();
    for (int i = 0; i < kContacts; ++i) {
        const std::string n = std::to_string(i);
        Json c = Json::object();
        c["id"] = "ct_" + n;
        c["first_name"] = kFirst[i % 10];
        c["last_name"] = std::string(kLast[(i / 10) % 10]) + " " + n;
        c["company"] = kCompanies[i % 10];
        c["email"] = "contact" + n + "@exemple.fr";
        c["phone"] = "06 12 " + std::to_string(10 + i % 90) + " " + std::to_string(10 + i % 89);
        c["status"] = kStatuses[i % 5];
        c["categorie"] = kCategories[i % 5];
        c["tags"] = Json::array({"chantier", i % 2 ? "vip" : "relance", "2026"});
        c["last_contact_unix"] = now - qint64(i % 90) * 86400;
        if (i % 4)
            c["next_followup_unix"] = now + qint64(i % 30 - 10) * 86400;
        c["interaction_count"] = 3;
        Json extra = Json::object();
        extra["siret"] = "83214567800019";
        c["extra"] = extra;
        contacts.push_back(std::move(c));
    }
    Json result = Json::object();
    result["contacts"] = std::move(contacts);
    Json reply = Json::object();
    reply["status"] = "ok";
    reply["result"] = std::move(result);
    return reply;
}

const QByteArray kScreen = "import Quorval\nCrmScreen {}";

const QByteArray kFloor = R"(
import QtQuick
ListView {
    clip: true
    delegate: Text { required property string display; width: ListView.view.width; text: display }
}
)";

// Waits for the next frame shown, and returns how long it took from `clock`'s start.
double frameAfter(QQuickWindow& window, const QElapsedTimer& clock)
{
    bool shown = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { shown = true; });
    window.update();
    QElapsedTimer guard;
    guard.start();
    while (!shown && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!shown)
        std::fprintf(stderr, "bench_crm_screen: no frame within 5 s\n");
    QObject::disconnect(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

void settle(QQuickWindow& window)
{
    QElapsedTimer clock;
    clock.start();
    frameAfter(window, clock);
    QCoreApplication::processEvents();
}

// Creates `qml` in `window` (with `init` properties) and returns the time to its first frame.
double showOnce(QQmlEngine& engine, QQuickWindow& window, const QByteArray& qml,
                const QVariantMap& init, std::unique_ptr<QQuickItem>& item)
{
    item.reset();
    settle(window);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Screen.qml")));
    QElapsedTimer clock;
    clock.start();
    QObject* object = component.beginCreate(engine.rootContext());
    for (auto it = init.cbegin(); it != init.cend(); ++it)
        object->setProperty(it.key().toUtf8().constData(), it.value());
    item.reset(qobject_cast<QQuickItem*>(object));
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    component.completeCreate();
    return frameAfter(window, clock);
}

QStringList queries()
{
    const QString typed = QStringLiteral("dupont 12");
    QStringList out;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        out << typed.left(n);
    for (qsizetype n = typed.size() - 1; n >= 0; --n)
        out << typed.left(n);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));
    NobodyIdentity nobody;
    IdentityService::setInstance(&nobody);

    CrmProvider& crm = HolderRegistry::instance().crm();
    crm.applyListReply(listReply(QDateTime::currentSecsSinceEpoch()));
    if (crm.contacts().size() != kContacts) {
        std::fprintf(stderr, "bench_crm_screen: %lld contacts loaded\n", qlonglong(crm.contacts().size()));
        return 1;
    }
    QStringList names;
    for (const CrmContact& c : crm.contacts())
        names << c.displayName();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1000, 800);
    window.show();
    while (!window.isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Shown: the screen, then the floor, in turns.
    QStringListModel floorModel;
    std::vector<double> screenMs, floorMs;
    std::unique_ptr<QQuickItem> shown;
    for (int round = 0; round <= kShowRounds; ++round) {
        const double s = showOnce(engine, window, kScreen, {}, shown);
        floorModel.setStringList(names);
        const double f = showOnce(engine, window, kFloor,
                                  {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&floorModel)}},
                                  shown);
        if (round > 0) { // the first round warms up
            screenMs.push_back(s);
            floorMs.push_back(f);
        }
    }

    // Keystrokes: the screen's search field, then the floor's list given
    // the names that contain the query.
    const QStringList typed = queries();
    std::vector<double> keyMs, keyFloorMs;
    showOnce(engine, window, kScreen, {}, shown);
    QQuickItem* search = shown->findChild<QQuickItem*>(QStringLiteral("searchField"));
    if (!search) {
        std::fprintf(stderr, "bench_crm_screen: no search field\n");
        return 1;
    }
    for (int round = 0; round < 4; ++round) {
        for (const QString& q : typed) {
            settle(window);
            QElapsedTimer clock;
            clock.start();
            search->setProperty("text", q);
            const double ms = frameAfter(window, clock);
            if (round > 0)
                keyMs.push_back(ms);
        }
    }
    showOnce(engine, window, kFloor, {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&floorModel)}},
             shown);
    for (int round = 0; round < 4; ++round) {
        for (const QString& q : typed) {
            settle(window);
            QElapsedTimer clock;
            clock.start();
            const QString lowered = q.toLower();
            QStringList kept;
            for (const QString& name : std::as_const(names)) {
                if (name.toLower().contains(lowered))
                    kept << name;
            }
            floorModel.setStringList(kept);
            const double ms = frameAfter(window, clock);
            if (round > 0)
                keyFloorMs.push_back(ms);
        }
    }
    shown.reset();

    std::printf("bench_crm_screen: %d contacts, %zu keystrokes\n", kContacts, keyMs.size());
    Bench::print({.what = "the CRM screen shown, median",
                  .value = median(screenMs),
                  .unit = "ms",
                  .floorWhat = "a bare ListView of 10,000 one-line texts shown",
                  .floor = median(floorMs),
                  .valueTarget = kShowTargetMs});
    Bench::print({.what = "a search keystroke to the next frame, median",
                  .value = median(keyMs),
                  .unit = "ms",
                  .floorWhat = "the bare ListView given the names that contain the query",
                  .floor = median(keyFloorMs),
                  .valueTarget = kKeystrokeTargetMs});
    std::sort(keyMs.begin(), keyMs.end());
    std::printf("  keystrokes: 95th percentile %.2f ms, worst %.2f ms\n",
                keyMs[size_t(double(keyMs.size()) * 0.95)], keyMs.back());
    HolderRegistry::instance().tearDown();
    return 0;
}
