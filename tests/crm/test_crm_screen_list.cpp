#include "core/models/crm_contact_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Contacts named by one letter each ("a" has the id and first name "a");
// an id that comes twice gets a second, distinct record.
QList<CrmContact> contactsOf(const QString& ids, const QString& renamed = {})
{
    QList<CrmContact> out;
    for (const QChar id : ids) {
        Json o = Json::object();
        o["id"] = QString(id).toStdString();
        o["first_name"] = (renamed.contains(id) ? QStringLiteral("nouveau ") + id : QString(id)).toStdString();
        out.append(CrmContact::fromJson(o));
    }
    return out;
}

// The rows of `shown`, as indexes of `all` (each letter's first place not
// yet taken).
std::vector<int> rowsOf(const QList<CrmContact>& all, const QString& shown)
{
    std::vector<int> rows;
    std::vector<bool> taken(size_t(all.size()), false);
    for (const QChar id : shown) {
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (!taken[size_t(i)] && all.at(i).id() == QString(id)) {
                taken[size_t(i)] = true;
                rows.push_back(int(i));
                break;
            }
        }
    }
    return rows;
}

QString idsOf(const QAbstractItemModel& model)
{
    QString out;
    for (int row = 0; row < model.rowCount(); ++row)
        out += model.data(model.index(row, 0), CrmContactModel::ContactIdRole).toString();
    return out;
}

// What a view knows of the model: the rows it was told of, replayed from
// the signals (each row tagged with a serial, so that a row that was
// removed and inserted again is a new one).
struct ViewOfModel {
    QList<int> serials;
    QString ids;
    int next = 0;
    int removes = 0, inserts = 0, moves = 0, resets = 0;
    QList<int> changedRows;

    void follow(CrmContactModel& model)
    {
        const auto readAll = [this, &model] {
            ids = idsOf(model);
            serials.clear();
            for (int i = 0; i < ids.size(); ++i)
                serials << next++;
        };
        readAll();
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            ++removes;
            serials.remove(first, last - first + 1);
            ids.remove(first, last - first + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this, &model](const QModelIndex&, int first, int last) {
                             ++inserts;
                             for (int row = first; row <= last; ++row) {
                                 serials.insert(row, next++);
                                 ids.insert(row, model.data(model.index(row), CrmContactModel::ContactIdRole).toString());
                             }
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                             QCOMPARE(first, last);
                             ++moves;
                             const int at = to > first ? to - 1 : to;
                             serials.move(first, at);
                             const QChar id = ids.at(first);
                             ids.remove(first, 1);
                             ids.insert(at, id);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this, readAll] {
            ++resets;
            readAll();
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 changedRows << row;
                         });
    }
    int serialOf(QChar id) const { return serials.value(ids.indexOf(id), -1); }
};

} // namespace

// The CRM list's model: a new set of rows removes and inserts (or moves)
// only the rows that change, so that the list keeps the cards of the
// contacts still shown.
class TestCrmScreenList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changesKeepTheRowsStillShown_data()
    {
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("reloaded"); // a new list from the daemon, same ids
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("moves");
        QTest::newRow("a search narrows") << "abcdefgh" << "abcdefgh" << "bdg" << false << 4 << 0 << 0;
        QTest::newRow("and widens again") << "abcdefgh" << "bdg" << "abcdefgh" << false << 0 << 4 << 0;
        QTest::newRow("another filter") << "abcdefgh" << "abdf" << "bcfg" << false << 2 << 2 << 0;
        QTest::newRow("nothing left") << "abcdefgh" << "abc" << "" << false << 1 << 0 << 0;
        QTest::newRow("from nothing") << "abcdefgh" << "" << "aceg" << false << 0 << 1 << 0;
        QTest::newRow("a reload, the same rows") << "abcd" << "abcd" << "abcd" << true << 0 << 0 << 0;
        QTest::newRow("a reload moves one to the top") << "abcdefgh" << "abcdefgh" << "fabcdegh" << true << 0 << 0 << 1;
        QTest::newRow("a reload moves two, drops one, adds one")
            << "abcdefghx" << "abcdefgh" << "hbcxdefa" << true << 1 << 1 << 2;
    }
    void changesKeepTheRowsStillShown()
    {
        QFETCH(QString, all);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, reloaded);
        QFETCH(int, removes);
        QFETCH(int, inserts);
        QFETCH(int, moves);

        CrmContactModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<CrmContact> first = contactsOf(all);
        model.setRows(first, rowsOf(first, before));
        ViewOfModel view;
        view.follow(model);
        QSignalSpy counted(&model, &CrmContactModel::countChanged);

        const QList<CrmContact> second = reloaded ? contactsOf(all, QStringLiteral("b")) : first;
        model.setRows(second, rowsOf(second, after));

        QCOMPARE(idsOf(model), after);
        QCOMPARE(view.ids, after); // what the signals said is what the model holds
        QCOMPARE(view.resets, 0);
        QCOMPARE(view.removes, removes);
        QCOMPARE(view.inserts, inserts);
        QCOMPARE(view.moves, moves);
        QCOMPARE(counted.size(), before.size() == after.size() ? 0 : 1);
        // Each contact shown before and after kept its row (a serial of
        // the first reading).
        for (const QChar id : after) {
            if (before.contains(id))
                QVERIFY2(view.serialOf(id) < before.size(), qPrintable(QString(id)));
        }
        // A reload reads the rows kept again: "b" has its new name.
        if (reloaded && after.contains(u'b')) {
            QVERIFY(view.changedRows.contains(int(after.indexOf(u'b'))));
            QCOMPARE(model.data(model.index(int(after.indexOf(u'b'))), CrmContactModel::DisplayNameRole).toString(),
                     QStringLiteral("nouveau b"));
        }
    }

    // Another sort puts most rows elsewhere: one reset, not a move per row.
    void aNewOrderOfManyRowsResets()
    {
        QString all;
        for (int i = 0; i < CrmContactModel::kMaxMoves + 10; ++i)
            all += QChar(0x4E00 + i);
        QString reversed = all;
        std::reverse(reversed.begin(), reversed.end());
        CrmContactModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<CrmContact> contacts = contactsOf(all);
        model.setRows(contacts, rowsOf(contacts, all));
        ViewOfModel view;
        view.follow(model);
        model.setRows(contacts, rowsOf(contacts, reversed));
        QCOMPARE(idsOf(model), reversed);
        QCOMPARE(view.resets, 1);
        QCOMPARE(view.moves, 0);
    }

    // A reload that holds one id twice: the row shown stays once, the
    // second record comes as a row of its own.
    void anIdSentTwice()
    {
        CrmContactModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<CrmContact> first = contactsOf(QStringLiteral("abc"));
        model.setRows(first, rowsOf(first, QStringLiteral("abc")));
        ViewOfModel view;
        view.follow(model);
        const QList<CrmContact> second = contactsOf(QStringLiteral("abbc"));
        model.setRows(second, rowsOf(second, QStringLiteral("abbc")));
        QCOMPARE(idsOf(model), QStringLiteral("abbc"));
        QCOMPARE(view.ids, QStringLiteral("abbc"));
        QCOMPARE(view.resets, 0);
        QCOMPARE(view.inserts, 1);
    }
};

QUORVAL_TEST_MAIN(TestCrmScreenList)
#include "test_crm_screen_list.moc"
