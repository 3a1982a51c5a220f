#pragma once
// What the login screen's form keeps and checks: the mode (sign-in or
// sign-up), the shown-passwords flag, the terms box and its error, and the
// fields' messages, set only when the form is submitted.

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class LoginForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signUpMode READ signUpMode NOTIFY changed)
    Q_PROPERTY(bool passwordsShown READ passwordsShown WRITE setPasswordsShown NOTIFY changed)
    Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY changed)
    Q_PROPERTY(bool termsErrorShown READ termsErrorShown NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY changed)
public:
    using QObject::QObject;

    bool signUpMode() const { return m_signUp; }
    bool passwordsShown() const { return m_shown; }
    void setPasswordsShown(bool shown);
    bool termsAccepted() const { return m_terms; }
    void setTermsAccepted(bool accepted);
    bool termsErrorShown() const { return m_termsError; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }

    // The fields' checks; an empty text means valid.
    static QString checkEmail(const QString& email);
    static QString checkPassword(const QString& password, bool signUp);
    static QString checkConfirmation(const QString& confirmation, const QString& password);

    // Validates the whole form; when it passes (and, signing up, the terms
    // are accepted) hands the e-mail and password as typed to the account
    // holder and returns true.
    Q_INVOKABLE bool submit(const QString& email, const QString& password, const QString& confirmation);
    // Flips the mode, unticks the terms, hides every message.
    Q_INVOKABLE void toggleMode();

Q_SIGNALS:
    void changed();

private:
    bool m_signUp = false;
    bool m_shown = false;
    bool m_terms = false;
    bool m_termsError = false;
    QString m_emailError;
    QString m_passwordError;
    QString m_confirmationError;
};
