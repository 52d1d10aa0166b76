#pragma once

#include "wirerecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace vt {

// How a clip's card reads: "Ролик · CODE" and the code's brand, the creation time in local time,
// the status's label and badge tone (Badge.Tone: 1 emerald, 2 neutral).
struct ClipCardText {
    QString title;
    QString brand;
    QString created;
    QString status;
    int tone = 2;
};
ClipCardText clipCardText(const Creative &clip);

// The promoter's clips, in the order they are listed, as the clips' cards read them.
class ClipListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the clips screen")
public:
    enum Role { JobId = Qt::UserRole + 1, Title, Brand, Created, Status, Tone };

    using QAbstractListModel::QAbstractListModel;

    void reset(std::vector<Creative> clips);
    // Takes the clip out of the list; nullopt when it is not listed.
    std::optional<Creative> take(const QString &jobId);
    // Puts the clip back and sorts the list by creation time, newest first (as text, stable).
    void putBack(Creative clip);
    const std::vector<Creative> &clips() const { return m_clips; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Creative> m_clips;
};

} // namespace vt
