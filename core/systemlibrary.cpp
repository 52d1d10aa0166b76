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
    // Lazy binding: the library's own calls into its dependencies are bound when first made.
    m_handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!m_handle) {
        const char *reason = dlerror();
        fail(reason ? reason : "it is not installed");
    }
}

void *SystemLibrary::entry(const char *symbol)
{
    if (!m_handle)
        return nullptr;
    dlerror(); // a null address is a failure only with an error to go with it
    void *address = dlsym(m_handle, symbol);
    if (const char *reason = dlerror())
        fail(reason);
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
    qCWarning(lcSystemLibrary, "%s cannot be used: %s", m_soname, m_failure.c_str());
}

} // namespace vt
