#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

#include <functional>

namespace vt {

// Whether the operating system asks for reduced motion (GNOME: org.gnome.desktop.interface
// enable-animations off; macOS: the accessibility setting), read again whenever the program
// becomes active. The source is a seam so tests can switch it; refresh() reads it again. QML sees
// the one provided object as the singleton Motion.
class MotionPreference : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ reduced NOTIFY reducedChanged)
public:
    using Source = std::function<bool()>;

    // No default constructor: QML would make its own instance of a default-constructible singleton
    // instead of asking create().
    explicit MotionPreference(Source source, QObject *parent = nullptr);
    ~MotionPreference() override;

    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced);
    Q_INVOKABLE void refresh() { setReduced(m_source()); }

    // The platform's own setting; false where the platform has none.
    static Source systemSource();

    // Makes this object the QML singleton Motion of Vitrella.Ui for every engine, including those
    // of a restarted interface. The object must outlive them.
    void provideToQml();
    // The singleton's factory: the provided object, owned by C++.
    static MotionPreference *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void reducedChanged();

private:
    Source m_source;
    bool m_reduced = false;
};

} // namespace vt
