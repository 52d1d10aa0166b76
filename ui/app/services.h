#pragma once

#include "exchangebounds.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QSettings;

namespace vt {

class ApiClient;
class BlobRegistry;
class HttpTransport;
class NativeBridge;
class PromoterApi;
class TokenStore;
class VoiceStore;

// What the services of an interface are built from.
struct ServicesContext {
    NativeBridge *bridge = nullptr;           // absent when the interface runs without the host
    BlobRegistry *blobs = nullptr;            // null: the services keep a registry of their own
    std::shared_ptr<HttpTransport> transport; // null: their own, over their own network access
    std::string apiOrigin;
    // Builds the voice store; given the bridge (or null). Tests substitute their own.
    std::function<std::unique_ptr<VoiceStore>(NativeBridge *)> makeVoiceStore;
    // Offer and clip media from the compiled-in demo poster and clip (a setting of the build).
    bool demoMode = false;
    // The file of the local settings; empty: the promoter's settings of this application.
    QString settingsFile;
    // How long and how large the exchanges with the platform may be.
    ExchangeBounds bounds;
};

// The services one interface works with, built once in this order: the token store, the API
// client over it, the promoter service over the client, and the voice store. They are shared:
// the application root holds them, and so does every action still running, so dropping the root
// (a restart of the interface) never leaves a coroutine to resume into freed services.
class Services
{
public:
    static std::shared_ptr<Services> create(ServicesContext context);
    ~Services();

    TokenStore &tokenStore() const { return *m_tokenStore; }
    ApiClient &apiClient() const { return *m_client; }
    PromoterApi &promoterApi() const { return *m_api; }
    VoiceStore &voiceStore() const { return *m_voiceStore; }
    BlobRegistry &blobs() const { return *m_blobs; }
    // What this computer keeps beside the credentials and the voice (the connected accounts).
    QSettings &settings() const { return *m_settings; }

    // The interface these services worked for has gone: the actions it left running may finish
    // their local work, but nothing more goes to the platform, and what is on its way over their
    // own network access is cut off.
    void close();

private:
    explicit Services(ServicesContext context);

    std::unique_ptr<BlobRegistry> m_ownBlobs;
    BlobRegistry *m_blobs;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TokenStore> m_tokenStore;
    std::unique_ptr<ApiClient> m_client;
    std::unique_ptr<PromoterApi> m_api;
    std::unique_ptr<VoiceStore> m_voiceStore;
    std::unique_ptr<QSettings> m_settings;
};

using ServicesPtr = std::shared_ptr<Services>;

} // namespace vt
