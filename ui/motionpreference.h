#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vt {

// Whether the operating system asks for reduced motion (GNOME: org.gnome.desktop.interface
// enable-animations off; macOS: the accessibility setting). The source is a seam so tests can
// switch it; refresh() reads it again.
class MotionPreference : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the host")
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)
public:
    using Source = std::function<bool()>;

    explicit MotionPreference(Source source = systemSource(), QObject *parent = nullptr);

    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced);
    Q_INVOKABLE void refresh() { setReduced(m_source()); }

    // The platform's own setting; false where the platform has none.
    static Source systemSource();

    // Makes this object the QML singleton "Motion" of Vitrella.Ui for every engine, including
    // those of a restarted interface. The object must outlive them.
    void provideToQml();

Q_SIGNALS:
    void reducedChanged();

private:
    Source m_source;
    bool m_reduced = false;
};

} // namespace vt
