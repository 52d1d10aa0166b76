#include "motionpreference.h"

#include "systemlibrary.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QtGlobal>

#ifdef Q_OS_LINUX
// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")
#endif

namespace vt {

#ifdef Q_OS_MACOS
bool macReduceMotion(); // motionpreference_mac.mm
#endif

#ifdef Q_OS_LINUX
namespace {

// GIO, read for the first look at the setting. g_object_unref is GObject's, which GIO links.
struct Gio {
    SystemLibrary library{"libgio-2.0.so.0"};
    VT_SYSTEM_ENTRY(g_settings_schema_source_get_default);
    VT_SYSTEM_ENTRY(g_settings_schema_source_lookup);
    VT_SYSTEM_ENTRY(g_settings_schema_has_key);
    VT_SYSTEM_ENTRY(g_settings_schema_unref);
    VT_SYSTEM_ENTRY(g_settings_new);
    VT_SYSTEM_ENTRY(g_settings_get_boolean);
    VT_SYSTEM_ENTRY(g_object_unref);
};

// Whether GNOME's interface settings turn animations off; false without GIO or the key.
bool gnomeReducesMotion()
{
    const Gio &gio = systemEntries<Gio>();
    if (!gio.library.complete())
        return false;
    // GSettings aborts on a schema it does not know, so look it up first.
    GSettingsSchemaSource *schemas = gio.g_settings_schema_source_get_default();
    GSettingsSchema *schema =
        schemas ? gio.g_settings_schema_source_lookup(schemas, "org.gnome.desktop.interface", TRUE)
                : nullptr;
    if (!schema)
        return false;
    const bool hasKey = gio.g_settings_schema_has_key(schema, "enable-animations");
    gio.g_settings_schema_unref(schema);
    if (!hasKey)
        return false;
    GSettings *settings = gio.g_settings_new("org.gnome.desktop.interface");
    const bool animations = gio.g_settings_get_boolean(settings, "enable-animations");
    gio.g_object_unref(settings);
    return !animations;
}

} // namespace
#endif

MotionPreference::MotionPreference(Source source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_reduced(m_source())
{
    // The setting is changed in the system's settings, away from this program: read it again
    // whenever the promoter comes back.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        refresh();
                });
    }
}

void MotionPreference::setReduced(bool reduced)
{
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    Q_EMIT reducedChanged();
}

namespace {
Q_LOGGING_CATEGORY(lcMotion, "vitrella.motion")
MotionPreference *provided = nullptr;
} // namespace

MotionPreference::~MotionPreference()
{
    if (provided == this)
        provided = nullptr;
}

void MotionPreference::provideToQml()
{
    provided = this;
}

MotionPreference *MotionPreference::create(QQmlEngine *, QJSEngine *)
{
    if (!provided) {
        qCCritical(lcMotion, "Motion used before the host provided it");
        return nullptr;
    }
    QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
    return provided;
}

MotionPreference::Source MotionPreference::systemSource()
{
#ifdef Q_OS_LINUX
    return &gnomeReducesMotion;
#elif defined(Q_OS_MACOS)
    return [] { return macReduceMotion(); };
#else
    return [] { return false; };
#endif
}

} // namespace vt

#include "moc_motionpreference.cpp"
