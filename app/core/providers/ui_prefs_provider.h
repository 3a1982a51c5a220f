#pragma once
// Display preferences of the agents screen: on which side its panel of
// conversation sessions stands (left until the stored choice is read),
// kept under "session_panel_right".

#include <QObject>

class UiPrefsProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool sessionPanelRight READ sessionPanelRight WRITE setSessionPanelRight NOTIFY changed)
public:
    explicit UiPrefsProvider(QObject* parent = nullptr);

    bool sessionPanelRight() const { return m_sessionPanelRight; }
    // Returns once the value is saved (or its save has failed, logged).
    Q_INVOKABLE void setSessionPanelRight(bool right);

Q_SIGNALS:
    void changed();

private:
    void _load();

    bool m_sessionPanelRight = false;
};
