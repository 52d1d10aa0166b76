#pragma once

#include <string>

namespace vt {

// A C library of the system that the program reads with dlopen instead of linking it.
//
// On Linux every library linked to the program joins the scope the dynamic linker searches for
// each symbol that any library loaded later looks up, and the GL driver looks up tens of thousands
// before the first frame: a linked library slows the start even when the first screen never calls
// it. Linked, the six libraries the program reads this way, with the twelve they link in turn,
// cost its start about 14 ms on a two-core machine. Read with dlopen, a library and its own
// dependencies stay in a scope of their own, and most are read only when a path first needs them.
// A library is never unloaded.
//
// macOS looks symbols up in the library named at link time, so the cost does not exist there: the
// build links the libraries, and SystemLibrary gives the linked functions.
//
// A user gathers its entries in a struct whose first member is the library:
//
//     struct Crypto
//     {
//         SystemLibrary library{"libcrypto.so.3"};
//         VT_SYSTEM_ENTRY(EVP_CIPHER_CTX_new);
//     };
//
// and reads them once for the process with systemEntries<Crypto>(), checking library.complete()
// before it calls one, or with requiredSystemEntries<Crypto>(), which throws instead.
class SystemLibrary
{
public:
    // soname: the name the library is installed under, "libcrypto.so.3".
    explicit SystemLibrary(const char *soname);
    SystemLibrary(const SystemLibrary &) = delete;
    SystemLibrary &operator=(const SystemLibrary &) = delete;

    // The address of symbol; nullptr when the library or the symbol is missing (logged once).
    void *entry(const char *symbol);
    // Whether the library was read and had every entry asked of it.
    bool complete() const { return m_failure.empty(); }
    // Why not, for the caller's error: "libcrypto.so.3: cannot open shared object file…".
    const std::string &failure() const { return m_failure; }

private:
    void fail(std::string reason);

    const char *m_soname;
#ifdef __linux__
    void *m_handle = nullptr;
#endif
    std::string m_failure;
};

// The entries of one library, a struct as above, read once for the whole process.
template<class Entries> const Entries &systemEntries()
{
    static const Entries entries;
    return entries;
}

// The same for a caller that cannot go on without them: when the library or an entry is missing,
// throws the error that makeError(reason) returns.
template<class Entries, class MakeError> const Entries &requiredSystemEntries(MakeError makeError)
{
    const Entries &entries = systemEntries<Entries>();
    if (!entries.library.complete())
        throw makeError(entries.library.failure());
    return entries;
}

} // namespace vt

#ifdef __linux__
// A member named and typed as the library's function, read from the member `library`. decltype
// does not use the function, so the program does not link the library.
#define VT_SYSTEM_ENTRY(function)                                                                  \
    decltype(&::function) function =                                                               \
        reinterpret_cast<decltype(&::function)>(library.entry(#function))
#else
#define VT_SYSTEM_ENTRY(function) decltype(&::function) function = &::function
#endif
