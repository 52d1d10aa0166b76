#pragma once

#include "services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vt {

// The settings tab's voice line and its actions. The sample's metadata is asked for when the
// screen is shown; re-recording, deleting the sample and unpairing are the root's to carry out,
// so that they end even when the promoter leaves the tab meanwhile.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application root")
    // "Образец записан, 46 с. …" with a sample, "Образец голоса не записан." without.
    Q_PROPERTY(QString voiceLine READ voiceLine NOTIFY metaChanged)
    Q_PROPERTY(bool hasSample READ hasSample NOTIFY metaChanged)
    // The voice engine, a constant of the platform: "qwen3-tts-1.7b", "режим local · local-mac".
    Q_PROPERTY(QString engine READ engine CONSTANT)
    Q_PROPERTY(QString engineMode READ engineMode CONSTANT)
public:
    explicit SettingsViewModel(ServicesPtr services, QObject *parent = nullptr);

    QString voiceLine() const;
    bool hasSample() const { return m_durationSec.has_value(); }
    static QString engine();
    static QString engineMode();

    Q_INVOKABLE void load();
    // A new take: the stored sample stays until the new one is saved over it.
    Q_INVOKABLE void rerecord() { Q_EMIT rerecordRequested(); }
    // Deletes the sample, nothing asked first, then has a new one recorded.
    Q_INVOKABLE void wipe() { Q_EMIT wipeRequested(); }
    Q_INVOKABLE void unpair() { Q_EMIT unpairRequested(); }

    // Whole seconds, halves upward.
    static QString voiceLineFor(std::optional<double> durationSec);

Q_SIGNALS:
    void metaChanged();
    void rerecordRequested();
    void wipeRequested();
    void unpairRequested();

private:
    ServicesPtr m_services;
    std::optional<double> m_durationSec;
};

} // namespace vt
