#pragma once
// Quotes, invoices and credit notes. (Minimal for now: the count of overdue
// invoices with a client e-mail that the shell's "Accueil" tab shows.)

#include <QObject>

class DaemonProvider;

class DevisProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int facturesEnRetardAvecEmail READ facturesEnRetardAvecEmail NOTIFY changed)
public:
    explicit DevisProvider(DaemonProvider& daemon, QObject* parent = nullptr);

    int facturesEnRetardAvecEmail() const { return m_facturesEnRetardAvecEmail; }
    // Until the holder loads the invoices itself.
    void setFacturesEnRetardAvecEmail(int count);

Q_SIGNALS:
    void changed();

private:
    DaemonProvider& m_daemon;
    int m_facturesEnRetardAvecEmail = 0;
};
