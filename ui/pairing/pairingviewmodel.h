#pragma once

#include "services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vt {

// The pairing screen: the pasted code is split, stored and proven by a token exchange before the
// root is told. One attempt at a time; the code is submitted only by the button.
class PairingViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
public:
    explicit PairingViewModel(ServicesPtr services, QObject *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    bool canSubmit() const;

    Q_INVOKABLE void submit();

Q_SIGNALS:
    void codeChanged();
    void errorChanged();
    void busyChanged();
    void canSubmitChanged();
    void paired();

private:
    void setError(const QString &error);
    void setBusy(bool busy);

    ServicesPtr m_services;
    QString m_code;
    QString m_error;
    bool m_busy = false;
};

} // namespace vt
