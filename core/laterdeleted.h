#pragma once

#include <QObject>

#include <memory>

namespace vt {

// Sole ownership of a QObject that is deleted with deleteLater(): its owner may let go of it
// inside one of the object's own signals or of a call queued to it, where a plain delete would
// pull the object out from under Qt.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template<class T> using LaterDeleted = std::unique_ptr<T, DeleteLater>;

} // namespace vt
