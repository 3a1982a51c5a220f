/*
 * Keeps one QSettings INI store for the process, opened on demand and dropped when the path
 * changes. Immediate writes go through commit(), which syncs the file and throws on failure.
 * Deferred writes change QSettings at once and share one completion, the batch; whichever sync
 * comes first settles it, be it from the timer, flush(), an immediate write, the quit of the
 * application or the destructor. The typed reads convert from text themselves, since a value may
 * come from the file or from this run.
 */
#include "preferences.h"

#include "core/log.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

QString& configuredPath()
{
    static QString path;
    return path;
}

// Null before the first instance() and again after setFilePath(), so the callbacks below test it
// before use.
std::unique_ptr<Preferences>& store()
{
    static std::unique_ptr<Preferences> s;
    return s;
}

QString writeFailure(const QStringList& keys)
{
    return QStringLiteral("écriture de la préférence \"%1\" impossible")
        .arg(keys.join(QStringLiteral("\", \"")));
}

PreferencesError wrongType(const QString& key, const char* expected)
{
    return PreferencesError(QStringLiteral("la préférence \"%1\" n'est pas %2")
                                .arg(key, QString::fromUtf8(expected))
                                .toStdString());
}

} // namespace

// The reference holds only until the next setFilePath(), which destroys the store.
Preferences& Preferences::instance()
{
    if (!store()) {
        store().reset(new Preferences(filePath()));
        // What is deferred is written before the application's objects go.
        static QPointer<QCoreApplication> flushesAtQuit;
        // The QPointer turns null when its application dies, so a new application gets its own
        // connection, while a store reopened under the same one does not connect twice.
        if (auto* app = QCoreApplication::instance(); app && flushesAtQuit != app) {
            flushesAtQuit = app;
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                // Looked up at quit, not captured: the store may have been replaced or dropped by
                // then.
                if (store())
                    store()->flush();
            });
        }
    }
    return *store();
}

void Preferences::setFilePath(const QString& path)
{
    configuredPath() = path;
    // The old store's destructor still writes its deferred values, to the old path; the next
    // instance() opens the new one.
    store().reset();
}

QString Preferences::filePath()
{
    if (!configuredPath().isEmpty())
        return configuredPath();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.ini");
}

Preferences::Preferences(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

Preferences::~Preferences()
{
    if (!m_deferred)
        return;
    m_settings->sync();
    // Those who wrote may be gone by now: the failure leaves a line too.
    const bool failed = m_settings->status() != QSettings::NoError;
    if (failed)
        Log::line(u"Preferences", writeFailure(m_deferredKeys));
    // A destructor must not throw, so the failure reaches the writers through their completion.
    settleDeferred(failed ? writeFailure(m_deferredKeys) : QString());
}

bool Preferences::contains(const QString& key) const
{
    return m_settings->contains(key);
}

std::optional<QString> Preferences::getString(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::QStringList) {
        // A text that contains ", " is written as a list by INI only when
        // it was one; a text value never comes back as a list.
        throw wrongType(key, "un texte");
    }
    // The key exists but holds no value, which reads as an empty text, not as absent.
    if (!v.isValid())
        return QString();
    return v.toString();
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    bool ok = false;
    // Going through text treats a number set in this run and a "42" from the file alike; "4.5" or
    // an empty text leaves ok false.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    // The list test is needed because a QVariant holding a one-item list converts to that item's
    // text, so a list of "42" would pass as 42.
    if (!ok || v.typeId() == QMetaType::QStringList)
        throw wrongType(key, "un entier");
    return n;
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // " TRUE " is accepted after trimming and lowering; "yes" or "2" ends in the throw.
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    throw wrongType(key, "un booléen");
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || v.typeId() == QMetaType::QStringList)
        throw wrongType(key, "un nombre");
    return d;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return QStringList(); // an empty list is stored as @Invalid()
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QString)
        return QStringList{v.toString()}; // a one-item list comes back as text
    throw wrongType(key, "une liste de textes");
}

void Preferences::setString(const QString& key, const QString& value)
{
    write(key, value);
}

void Preferences::setInt(const QString& key, qint64 value)
{
    write(key, value);
}

void Preferences::setBool(const QString& key, bool value)
{
    write(key, value);
}

void Preferences::setDouble(const QString& key, double value)
{
    write(key, value);
}

void Preferences::setStringList(const QString& key, const QStringList& value)
{
    write(key, value);
}

void Preferences::remove(const QString& key)
{
    // QSettings removes the keys below this one too: removing "a" also drops "a/b".
    m_settings->remove(key);
    commit(key);
}

void Preferences::write(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    commit(key);
}

// The sync writes the deferred values along with this key, so an open batch is settled here with
// the same result. That happens before the throw, so its waiters are answered even when this write
// fails. The two failures name different keys: the batch's own, and the one just written.
void Preferences::commit(const QString& key)
{
    m_settings->sync();
    const bool failed = m_settings->status() != QSettings::NoError;
    if (m_deferred)
        settleDeferred(failed ? writeFailure(m_deferredKeys) : QString());
    if (failed)
        throw PreferencesError(writeFailure({key}).toStdString());
}

Completion<> Preferences::setStringDeferred(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
    // A key saved several times in one batch is named once in a failure.
    if (!m_deferredKeys.contains(key))
        m_deferredKeys.append(key);
    // Joining a batch does not restart its timer: with an unscaled delay of 250 ms, saves at 0,
    // 100 and 240 ms are all written at about 250.
    if (m_deferred)
        return *m_deferred;
    m_deferred.emplace();
    // Copied before flush() can run, since settling empties m_deferred.
    const Completion<> batch = *m_deferred;
    auto* app = QCoreApplication::instance();
    // Without an application there is no event loop to count on for the timer, so the value is
    // written now and the completion returned is already settled.
    if (!app) {
        flush();
        return batch;
    }
    // The batch, not the store: a store reopened meanwhile has written it.
    QTimer::singleShot(Timing::scaled(kDeferredWriteDelay), app, [batch] {
        // If another write settled this batch first, its timer does nothing, and a newer batch
        // keeps its full delay.
        if (!batch.isDone() && store())
            store()->flush();
    });
    return batch;
}

void Preferences::flush()
{
    if (!m_deferred)
        return;
    m_settings->sync();
    settleDeferred(m_settings->status() != QSettings::NoError ? writeFailure(m_deferredKeys)
                                                              : QString());
}

// Needs an open batch, which the callers check; an empty text means success. The batch is taken
// out of the members before it is settled, so code resumed by it finds none open and can start a
// new one.
void Preferences::settleDeferred(const QString& failure)
{
    Completion<> batch = std::move(*m_deferred);
    m_deferred.reset();
    m_deferredKeys.clear();
    if (failure.isEmpty()) {
        batch.complete();
        return;
    }
    batch.fail(std::make_exception_ptr(PreferencesError(failure.toStdString())));
}
