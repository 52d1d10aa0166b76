/*
 * Words the settings screen's lines about the voice sample and the voice engine. load asks the
 * voice store for the sample's metadata and keeps just its duration; voiceLine is worded from
 * that, and an empty duration stands for no sample.
 */
#include "settingsviewmodel.h"

#include "action.h"
#include "promoterapi.h"
#include "voicestore.h"

#include <cmath>

namespace vt {

SettingsViewModel::SettingsViewModel(ServicesPtr services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{}

QString SettingsViewModel::voiceLineFor(std::optional<double> durationSec)
{
    if (!durationSec)
        return QStringLiteral("Образец голоса не записан.");
    // Adding a half before the floor rounds to whole seconds: 45.5 becomes 46, 45.4 becomes 45.
    const auto seconds = static_cast<qint64>(std::floor(*durationSec + 0.5));
    return QStringLiteral("Образец записан, %1 с. Хранится только на этом устройстве и на сервер "
                          "не передаётся.")
        .arg(seconds);
}

QString SettingsViewModel::engine()
{
    return QString::fromUtf8(VoiceEngineInfo::engine);
}

QString SettingsViewModel::engineMode()
{
    return QStringLiteral("режим ") + QString::fromUtf8(VoiceEngineInfo::mode) +
           QStringLiteral(" · ") + QString::fromUtf8(VoiceEngineInfo::region);
}

QString SettingsViewModel::voiceLine() const
{
    return voiceLineFor(m_durationSec);
}

void SettingsViewModel::load()
{
    startAction(this, m_services, m_services->voiceStore().meta(),
                [this](Outcome<std::optional<VoiceMeta>> meta) {
                    std::optional<double> duration;
                    // A failed read leaves the duration empty too, so it shows the same line as a
                    // missing sample.
                    if (meta.ok() && *meta.value)
                        duration = (*meta.value)->durationSec;
                    if (duration == m_durationSec)
                        return;
                    m_durationSec = duration;
                    Q_EMIT metaChanged();
                });
}

} // namespace vt

#include "moc_settingsviewmodel.cpp"
