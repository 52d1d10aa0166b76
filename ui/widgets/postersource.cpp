#include "postersource.h"

#include "blobregistry.h"

#include <QDebug>
#include <QJSEngine>
#include <QPointer>

namespace vt {

namespace {

void releaseThrough(const QJSValue &release, const QString &address)
{
    // Only blob addresses are released; built-in ones stay.
    if (!BlobRegistry::isBlobAddress(address))
        return;
    if (!release.isCallable()) {
        qWarning("PosterSource: no release function, a poster stays held");
        return;
    }
    const QJSValue result = release.call({QJSValue(address)});
    if (result.isError())
        qWarning().noquote() << "PosterSource: release failed:" << result.toString();
}

} // namespace

// The done function of one request. It answers once; it is owned by the script engine, which keeps
// it while the resolver holds done, and carries the release function of the time of the request
// for an answer that nobody takes.
class PosterTicket : public QObject
{
    Q_OBJECT
public:
    PosterTicket(PosterSource *source, quint64 number, QJSValue release)
        : m_source(source)
        , m_number(number)
        , m_release(std::move(release))
    {}

    Q_INVOKABLE void answer(const QString &address)
    {
        const bool taken = !m_answered && m_source && m_source->m_ticket == m_number;
        m_answered = true;
        if (taken)
            m_source->take(address, m_release);
        else
            releaseThrough(m_release, address);
    }

private:
    QPointer<PosterSource> m_source;
    quint64 m_number;
    QJSValue m_release;
    bool m_answered = false;
};

PosterSource::PosterSource(QObject *parent)
    : QObject(parent)
{}

PosterSource::~PosterSource()
{
    releaseThrough(m_heldRelease, m_address);
}

void PosterSource::setThumbId(const QString &thumbId)
{
    if (thumbId == m_thumbId)
        return;
    m_thumbId = thumbId;
    Q_EMIT thumbIdChanged();
    request();
}

void PosterSource::setResolve(const QJSValue &resolve)
{
    if (resolve.strictlyEquals(m_resolve))
        return;
    m_resolve = resolve;
    Q_EMIT resolveChanged();
    request();
}

void PosterSource::setRelease(const QJSValue &release)
{
    if (release.strictlyEquals(m_release))
        return;
    const bool couldRelease = m_release.isCallable();
    m_release = release;
    Q_EMIT releaseChanged();
    if (!couldRelease && m_release.isCallable())
        request(); // the poster waited for a way to give it back
}

void PosterSource::componentComplete()
{
    m_complete = true;
    request();
}

void PosterSource::request()
{
    if (!m_complete)
        return;
    const quint64 ticket = ++m_ticket;
    releaseThrough(m_heldRelease, m_address);
    m_heldRelease = QJSValue();
    setAddress({});
    // A blob address is only taken by a thumbnail that can give it back.
    if (m_thumbId.isEmpty() || !m_resolve.isCallable() || !m_release.isCallable())
        return;
    QJSEngine *engine = qjsEngine(this);
    if (!engine) {
        qWarning("PosterSource: not known to a script engine, no poster requested");
        return;
    }
    // A closure over the ticket's wrapper keeps the ticket alive exactly as long as done is held.
    const QJSValue wrap = engine->evaluate(QStringLiteral(
        "(function (ticket) { return function (address) { ticket.answer(String(address)) } })"));
    const QJSValue done =
        wrap.call({engine->newQObject(new PosterTicket(this, ticket, m_release))});
    const QJSValue result = m_resolve.call({QJSValue(m_thumbId), done});
    if (result.isError())
        qWarning().noquote() << "PosterSource: resolve failed:" << result.toString();
}

void PosterSource::take(const QString &address, const QJSValue &release)
{
    m_heldRelease = release;
    setAddress(address);
}

void PosterSource::setAddress(const QString &address)
{
    if (std::exchange(m_address, address) != address)
        Q_EMIT addressChanged();
}

} // namespace vt

#include "moc_postersource.cpp"
#include "postersource.moc"
