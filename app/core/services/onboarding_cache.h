#pragma once
// Whether the onboarding has been seen, kept for the whole run. The entry
// point loads it from the preferences store before the first screen is
// built; the router reads it; the onboarding's finish marks it.

class Preferences;

class OnboardingCache {
public:
    static constexpr const char* kPreferenceKey = "has_seen_onboard";

    // Reads "has_seen_onboard" (absent: false). An unreadable value counts
    // as not seen, so the onboarding shows again rather than blocking start-up.
    static void init(Preferences& store);

    // False until init() has run; true once the onboarding was finished.
    static bool hasSeen();

    // Stores "has_seen_onboard" = true and sets the flag. The flag is set even
    // when the write fails (logged), so that the user can go on to sign in;
    // the onboarding then shows again on the next start. Returns whether the
    // value was stored.
    static bool markSeen(Preferences& store);
    static bool markSeen();

    OnboardingCache() = delete;
};
