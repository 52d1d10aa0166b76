#include "credentialstore.h"

#include "laterdeleted.h"

#include <QtGlobal>
#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace vt {

namespace {

// Whether a Secret Service can be reached at all: QtKeychain reports a missing session bus or a
// bus without any provider as an ordinary error, but for the promoter the store is unavailable.
bool secretServiceReachable()
{
#ifdef Q_OS_LINUX
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    auto *daemon = bus.interface();
    return daemon->isServiceRegistered(name).value() ||
           daemon->activatableServiceNames().value().contains(name);
#else
    return true;
#endif
}

// The store counts as unavailable when it cannot be reached, is locked or refuses this program
// (macOS: errSecNotAvailable, errSecInteractionNotAllowed, errSecAuthFailed, user cancel; Linux:
// no session bus, no Secret Service, a locked collection). Anything else is a failure of the
// store.
CredentialError errorOf(const QKeychain::Job &job)
{
    const auto code = job.error();
    const QString message = job.errorString().isEmpty()
                                ? QStringLiteral("error code %1").arg(int(code))
                                : job.errorString();
    switch (code) {
    case QKeychain::EntryNotFound:
        return CredentialError::notFound();
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::NoBackendAvailable:
        return CredentialError::unavailable(message);
    case QKeychain::OtherError:
        if (!secretServiceReachable())
            return CredentialError::unavailable(message);
        break;
    case QKeychain::NoError:
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::NotImplemented:
        break;
    }
    return CredentialError::failure(message);
}

// Deleted by the store once its answer is read, never while it runs. Not by QtKeychain's
// auto-delete: the wait for finished() resumes through a call queued to the job, and a flush of
// deferred deletions (a scene's teardown, a test's wait) between finished() and that call would
// delete the job with the call, leaving the command unanswered and every later one queued
// behind it in the secure storage.
template<class JobType> LaterDeleted<JobType> makeJob(const QString &service, const QString &key)
{
    LaterDeleted<JobType> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<> run(QKeychain::Job *job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<QByteArray> KeychainCredentialStore::find(QString key)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);
    co_return job->binaryData();
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QByteArray data)
{
    // Text items are what other tools show; the Secret Service passes text NUL-terminated, so data
    // holding a NUL goes as a binary item to arrive whole. A read prefers a text item, so an
    // earlier text item would shadow the new binary one: it goes first.
    const bool binary = data.contains('\0');
    if (binary) {
        try {
            co_await remove(key);
        } catch (const CredentialError &error) {
            if (error.kind() != CredentialError::Kind::NotFound)
                throw;
        }
    }
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    if (binary)
        job->setBinaryData(data);
    else
        job->setTextData(QString::fromUtf8(data));
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job);
}

std::unique_ptr<CredentialStore> createCredentialStore(QString service)
{
    return std::make_unique<KeychainCredentialStore>(std::move(service));
}

} // namespace vt
