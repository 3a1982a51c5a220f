/*
 * Keeps the login form's state and validates it before handing the credentials to the shared
 * account provider. The checks are pure functions returning a message; submit() stores their
 * results, and a single signal makes QML read all properties again.
 */
#include "login_form.h"

#include "core/providers/auth_provider.h"
#include "core/providers/holder_registry.h"

void LoginForm::setPasswordsShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT changed();
}

// Ticking the box clears its error, but unticking does not raise it: only submit() does.
void LoginForm::setTermsAccepted(bool accepted)
{
    if (accepted == m_terms)
        return;
    m_terms = accepted;
    if (accepted)
        m_termsError = false;
    Q_EMIT changed();
}

QString LoginForm::checkEmail(const QString& email)
{
    if (email.trimmed().isEmpty())
        return QStringLiteral("Email requis");
    if (!email.contains(QLatin1Char('@')))
        return QStringLiteral("Email invalide");
    return {};
}

// The minimum length applies to sign-up alone: "abcde" passes when signing in and is refused when
// signing up.
QString LoginForm::checkPassword(const QString& password, bool signUp)
{
    if (password.isEmpty())
        return QStringLiteral("Mot de passe requis");
    if (signUp && password.size() < 6)
        return QStringLiteral("Minimum 6 caractères");
    return {};
}

QString LoginForm::checkConfirmation(const QString& confirmation, const QString& password)
{
    if (confirmation.isEmpty())
        return QStringLiteral("Confirmation requise");
    if (confirmation != password)
        return QStringLiteral("Les mots de passe ne correspondent pas");
    return {};
}

// Runs all the field checks before deciding, so every wrong field shows its message at once. The
// terms error is raised only when the fields are valid.
bool LoginForm::submit(const QString& email, const QString& password, const QString& confirmation)
{
    m_emailError = checkEmail(email);
    m_passwordError = checkPassword(password, m_signUp);
    m_confirmationError = m_signUp ? checkConfirmation(confirmation, password) : QString();
    const bool valid = m_emailError.isEmpty() && m_passwordError.isEmpty() && m_confirmationError.isEmpty();
    if (valid && m_signUp && !m_terms)
        m_termsError = true;
    Q_EMIT changed();
    if (!valid || (m_signUp && !m_terms))
        return false;

    // Started without waiting: the holder never fails outwards, and this
    // form is gone once the router shows the loading screen.
    AuthProvider& auth = HolderRegistry::instance().auth();
    if (m_signUp)
        auth.signUp(email, password);
    else
        auth.signIn(email, password);
    return true;
}

// The choice to show passwords survives the switch.
void LoginForm::toggleMode()
{
    m_signUp = !m_signUp;
    m_terms = false;
    m_termsError = false;
    m_emailError.clear();
    m_passwordError.clear();
    m_confirmationError.clear();
    Q_EMIT changed();
}
