#include "systemlibrary.h"

#include <QLoggingCategory>

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace vt {
namespace {
Q_LOGGING_CATEGORY(lcSystemLibrary, "vitrella.system")
} // namespace

#ifdef __linux__

SystemLibrary::SystemLibrary(const char *soname)
    : m_soname(soname)
{
    // Lazy binding: only the functions the program calls are looked up, when first called.
    m_handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!m_handle) {
        const char *reason = dlerror();
        fail(reason ? reason : soname);
    }
}

void *SystemLibrary::entry(const char *symbol)
{
    if (!m_handle)
        return nullptr;
    void *address = dlsym(m_handle, symbol);
    if (!address)
        fail(std::string(m_soname) + " has no " + symbol);
    return address;
}

#else

SystemLibrary::SystemLibrary(const char *soname)
    : m_soname(soname)
{}

void *SystemLibrary::entry(const char *)
{
    return nullptr;
}

#endif

void SystemLibrary::fail(std::string reason)
{
    if (!m_failure.empty())
        return;
    m_failure = std::move(reason);
    qCWarning(lcSystemLibrary, "%s could not be read: %s", m_soname, m_failure.c_str());
}

} // namespace vt
