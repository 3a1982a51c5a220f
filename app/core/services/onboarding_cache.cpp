/*
 * Keeps whether the onboarding was seen in memory, so hasSeen() never touches the store. init()
 * must run first; until then the answer is false.
 */
#include "onboarding_cache.h"

#include "core/log.h"
#include "core/platform/preferences.h"

namespace {
bool g_hasSeen = false;
const QString kKey = QString::fromLatin1(OnboardingCache::kPreferenceKey);
} // namespace

void OnboardingCache::init(Preferences& store)
{
    try {
        // An absent key counts as not seen.
        g_hasSeen = store.getBool(kKey).value_or(false);
    } catch (const PreferencesError& e) {
        g_hasSeen = false;
        Log::line(u"OnboardingCache",
                  QStringLiteral("Lecture impossible : %1").arg(QString::fromUtf8(e.what())));
    }
}

bool OnboardingCache::hasSeen()
{
    return g_hasSeen;
}

bool OnboardingCache::markSeen(Preferences& store)
{
    bool stored = true;
    try {
        store.setBool(kKey, true);
    } catch (const PreferencesError& e) {
        stored = false;
        Log::line(u"OnboardingCache",
                  QStringLiteral("Écriture impossible : %1").arg(QString::fromUtf8(e.what())));
    }
    // Set even when the write failed: the onboarding stays seen for this run, and the returned
    // false tells the caller it was not saved.
    g_hasSeen = true;
    return stored;
}

bool OnboardingCache::markSeen()
{
    return markSeen(Preferences::instance());
}
