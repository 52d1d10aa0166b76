#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vt {

// The poster address of a thumbnail and the blob address it holds. The thumbnail's user lends it
// two functions: resolve(thumbId, done), which calls done(address) now or later, and
// release(address); nothing is asked for until both are there. A "blob:" address taken here is
// released exactly once: when the inputs change, when this object goes, or on arrival when nobody
// is waiting for it any more (this object gone, or asked again since). Built-in addresses
// ("/demo-poster.png") are never released.
class PosterSource : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString thumbId READ thumbId WRITE setThumbId NOTIFY thumbIdChanged)
    Q_PROPERTY(QJSValue resolve READ resolve WRITE setResolve NOTIFY resolveChanged)
    Q_PROPERTY(QJSValue release READ release WRITE setRelease NOTIFY releaseChanged)
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
public:
    explicit PosterSource(QObject *parent = nullptr);
    ~PosterSource() override;

    QString thumbId() const { return m_thumbId; }
    void setThumbId(const QString &thumbId);
    QJSValue resolve() const { return m_resolve; }
    void setResolve(const QJSValue &resolve);
    QJSValue release() const { return m_release; }
    void setRelease(const QJSValue &release);
    QString address() const { return m_address; }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

Q_SIGNALS:
    void thumbIdChanged();
    void resolveChanged();
    void releaseChanged();
    void addressChanged();

private:
    friend class PosterTicket;

    // Drops what is held and asks again; earlier answers stop mattering.
    void request();
    // Holds the answered address with the release function of its request: the lender's binding
    // may be gone by the time the address is let go (the screen is being torn down).
    void take(const QString &address, const QJSValue &release);
    void setAddress(const QString &address);

    QString m_thumbId;
    QJSValue m_resolve;
    QJSValue m_release;
    QString m_address;
    QJSValue m_heldRelease;
    quint64 m_ticket = 0;
    // False while QML sets the initial properties, so that they cause one request, not three.
    bool m_complete = true;
};

} // namespace vt
