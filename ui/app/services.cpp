#include "services.h"

#include "apiclient.h"
#include "blobregistry.h"
#include "httptransport.h"
#include "promoterapi.h"
#include "tokenstore.h"
#include "voicedatabase.h"
#include "voicekeystore.h"
#include "voicestore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

namespace vt {
namespace {

// Inside the host the sample is encrypted under a key in the credential store; without the host
// it is kept as plain base64.
std::unique_ptr<VoiceStore> defaultVoiceStore(NativeBridge *bridge)
{
    return std::make_unique<VoiceStore>(
        bridge ? std::make_unique<VoiceKeyStore>(*bridge) : nullptr,
        std::make_unique<VoiceDatabase>(VoiceDatabase::defaultPath()));
}

} // namespace

std::shared_ptr<Services> Services::create(ServicesContext context)
{
    return std::shared_ptr<Services>(new Services(std::move(context)));
}

Services::Services(ServicesContext context)
    : m_ownBlobs(context.blobs ? nullptr : std::make_unique<BlobRegistry>())
    , m_blobs(context.blobs ? context.blobs : m_ownBlobs.get())
{
    if (!context.transport) {
        m_network = std::make_unique<QNetworkAccessManager>();
        context.transport = std::make_shared<NetworkTransport>(*m_network, context.apiOrigin);
    }
    m_tokenStore = createTokenStore(context.bridge);
    m_client = std::make_unique<ApiClient>(ApiClientOptions{context.apiOrigin,
                                                            m_tokenStore.get(),
                                                            m_blobs,
                                                            std::move(context.transport),
                                                            {},
                                                            context.bounds});
    m_api = createPromoterApi(*m_client, context.demoMode);
    m_voiceStore = context.makeVoiceStore ? context.makeVoiceStore(context.bridge)
                                          : defaultVoiceStore(context.bridge);
    m_settings = context.settingsFile.isEmpty()
                     ? std::make_unique<QSettings>()
                     : std::make_unique<QSettings>(context.settingsFile, QSettings::IniFormat);
}

Services::~Services() = default;

void Services::close()
{
    m_client->close();
    if (!m_network)
        return;
    // Cut off what is still on its way, so a call that takes long holds these services no longer.
    // On the next turn: a cut-off call ends at once, and its action's handler must not run inside
    // the destructor of the root that closes the services.
    QMetaObject::invokeMethod(
        m_network.get(),
        [network = m_network.get()] {
            for (auto *reply : network->findChildren<QNetworkReply *>())
                reply->abort();
        },
        Qt::QueuedConnection);
}

} // namespace vt
