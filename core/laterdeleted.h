#pragma once

#include <QObject>

#include <memory>

namespace vt {

// Owns a QObject and deletes it with deleteLater(): the owner may let go of it inside one of the
// object's own signals or a call queued to it, where a plain delete would pull the object out
// from under Qt.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template<class T> using LaterDeleted = std::unique_ptr<T, DeleteLater>;

} // namespace vt
