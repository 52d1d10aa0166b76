#pragma once

// Helpers for tests that drive the real Qt Quick scene.

#include "voicestore.h"

#include <QQuickItem>

namespace vt::test {

// The first item under root (root included) with the object name, or null.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (auto *child : root->childItems()) {
        if (auto *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A voice store that answers that a sample is there.
class StoredVoice final : public VoiceStore
{
public:
    StoredVoice()
        : VoiceStore(nullptr, nullptr)
    {}
    QCoro::Task<bool> exists() override { co_return true; }
};

} // namespace vt::test
