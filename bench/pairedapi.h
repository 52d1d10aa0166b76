#pragma once

// The platform's API as the program speaks it, to a stand-in server of its own over loopback,
// paired with the server's code: what the API benchmarks measure.

#include "apiclient.h"
#include "blobregistry.h"
#include "emulatorprocess.h"
#include "httptransport.h"
#include "pairing.h"
#include "promoterapi.h"
#include "settle.h"
#include "tokenstore.h"

#include <QNetworkAccessManager>

#include <memory>

namespace vt::bench {

struct PairedApi {
    PairedApi()
    {
        const auto code = parsePairingCode(emulator.pairingCode());
        test::settle(store.setPairing(code.deviceId, code.refreshToken));
    }

    test::EmulatorProcess emulator;
    QNetworkAccessManager network;
    MemoryTokenStore store;
    BlobRegistry blobs;
    // No bounds given: the program's own.
    ApiClient client{{emulator.origin(),
                      &store,
                      &blobs,
                      std::make_shared<NetworkTransport>(network, emulator.origin()),
                      {}}};
    std::unique_ptr<PromoterApi> api = createPromoterApi(client);
};

} // namespace vt::bench
