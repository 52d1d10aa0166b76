/*
 * Holds the clips behind the list view and turns each one into display text when a view asks for
 * it. Rows leave one at a time through take, while putBack rebuilds the whole list through reset.
 * Each change is bracketed by the model's begin and end calls, whose signals MyClipsViewModel
 * forwards as its own state change.
 */
#include "cliplistmodel.h"

#include <QDateTime>

#include <algorithm>

namespace vt {
namespace {

// ISO 8601 with an offset (or Z) in the promoter's local time; anything else as it came, so that
// a value the platform got wrong is still seen rather than hidden.
QString localTime(const std::string &timestamp)
{
    const QString text = QString::fromStdString(timestamp);
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        return text;
    return when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy, HH:mm:ss"));
}

} // namespace

ClipCardText clipCardText(const Creative &clip)
{
    ClipCardText text;
    const QString code = QString::fromStdString(clip.promo_code.value_or(std::string()));
    text.title = code.isEmpty() ? QStringLiteral("Ролик") : QStringLiteral("Ролик · ") + code;
    // Code "ABC-12" gives brand "ABC"; a code that is present but empty gives an empty brand, not
    // "VT".
    text.brand = clip.promo_code ? code.section(u'-', 0, 0) : QStringLiteral("VT");
    text.created = localTime(clip.created_at);
    if (clip.status == "published") {
        text.status = QStringLiteral("Опубликован");
        text.tone = 1;
    } else if (clip.status == "ready") {
        text.status = QStringLiteral("Готов к публикации");
    } else if (clip.status == "failed") {
        text.status = QStringLiteral("Ошибка");
    } else {
        // An unknown status is shown as received, with the default neutral tone.
        text.status = QString::fromStdString(clip.status);
    }
    return text;
}

void ClipListModel::reset(std::vector<Creative> clips)
{
    beginResetModel();
    m_clips = std::move(clips);
    endResetModel();
}

std::optional<Creative> ClipListModel::take(const QString &jobId)
{
    const auto found = std::find_if(m_clips.begin(), m_clips.end(), [&](const Creative &clip) {
        return clip.job_id == jobId.toStdString();
    });
    if (found == m_clips.end())
        return std::nullopt;
    // The row is computed first, because erase invalidates the iterator.
    const int row = int(found - m_clips.begin());
    beginRemoveRows({}, row, row);
    Creative taken = std::move(*found);
    m_clips.erase(found);
    endRemoveRows();
    return taken;
}

void ClipListModel::putBack(Creative clip)
{
    // Works on a copy, so m_clips changes only inside the reset that views are told about.
    std::vector<Creative> clips = m_clips;
    clips.push_back(std::move(clip));
    // Text order matches time order only while timestamps share one format and offset. On a tie
    // the returned clip lands after its equals, having been appended last.
    std::stable_sort(clips.begin(), clips.end(), [](const Creative &a, const Creative &b) {
        return a.created_at > b.created_at;
    });
    reset(std::move(clips));
}

int ClipListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_clips.size());
}

QVariant ClipListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Creative &clip = m_clips[std::size_t(index.row())];
    // Answered before the card text is built, which would parse the date for nothing.
    if (role == JobId)
        return QString::fromStdString(clip.job_id);
    const ClipCardText text = clipCardText(clip);
    switch (role) {
    case Title:
        return text.title;
    case Brand:
        return text.brand;
    case Created:
        return text.created;
    case Status:
        return text.status;
    case Tone:
        return text.tone;
    }
    return {};
}

QHash<int, QByteArray> ClipListModel::roleNames() const
{
    return {{JobId, "jobId"},     {Title, "title"},   {Brand, "brand"},
            {Created, "created"}, {Status, "status"}, {Tone, "tone"}};
}

} // namespace vt

#include "moc_cliplistmodel.cpp"
