#pragma once

#include <QSize>
#include <QString>

namespace vt {

// Who the application is; compiled in. The identifier also names the credential-store service.
struct AppIdentity {
    static constexpr const char *identifier = "io.vitrella.promoter";
    static constexpr const char *productName = "Vitrella Promoter";
    static constexpr const char *version = "0.1.0";
    static constexpr const char *packageName = "vitrella-promoter";
    static constexpr const char *description =
        "The promoter's desktop application for Vitrella, a thin publisher";
    static constexpr const char *iconResource = ":/io.vitrella.promoter/app-icon.png";
};

// The one main window.
struct MainWindowConfig {
    static constexpr const char *label = "main";
    static inline const QString title = QStringLiteral("Vitrella · Промоутер");
    static constexpr QSize initialSize{720, 900};
    static constexpr QSize minimumSize{480, 600};
};

} // namespace vt
