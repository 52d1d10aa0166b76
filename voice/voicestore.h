#pragma once

#include <QCoro/QCoroTask>

namespace vt {

// The promoter's voice sample on this device. Only the question the application root asks is
// here so far; saving, reading and wiping come with the encrypted store.
class VoiceStore
{
public:
    virtual ~VoiceStore() = default;
    virtual QCoro::Task<bool> exists() = 0;
};

// The store until the encrypted one lands: it never holds a sample, so every pairing leads to the
// voice onboarding.
class EmptyVoiceStore final : public VoiceStore
{
public:
    QCoro::Task<bool> exists() override { co_return false; }
};

} // namespace vt
