/*
 * Loads a shared object from one of two folders and returns the table its entry function hands
 * out. OwnFolder finds where the running code lies; LoadModule tries that folder, then
 * OSTRANE_MODULE_DIR relative to it. The first folder that has the file decides: a failure there
 * ends the search with its reason in `error`.
 */
#include "platform/LoadModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "ostrane.h"

#ifndef OSTRANE_MODULE_DIR
#define OSTRANE_MODULE_DIR "../lib/ostrane"
#endif

namespace {
// The folder of the object this code is linked into: a shared object (the Python extension) by
// the name it was loaded under, the program by the file the kernel started.
std::string OwnFolder()
{
    std::string path;
    Dl_info info;
    link_map *map = nullptr;
    // The main program's link map has an empty name, so a program falls through to /proc/self/exe.
    if (dladdr1(reinterpret_cast<void *>(&OwnFolder), &info, reinterpret_cast<void **>(&map),
                RTLD_DL_LINKMAP) &&
        map && map->l_name && map->l_name[0])
        path = map->l_name;
    else {
        char exe[PATH_MAX];
        // readlink adds no terminating null, so the path is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0)
            path.assign(exe, static_cast<size_t>(n));
    }
    // Symbolic links are resolved so that modules are sought beside the real file.
    if (char *real = realpath(path.c_str(), nullptr)) {
        path = real;
        free(real);
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
} // namespace

const void *LoadModule(const char *file, const char *what, std::string &error)
{
    using Entry = const void *(*)(const char *version);
    const std::string folder = OwnFolder();
    const std::vector<std::string> places = {folder, folder + "/" + OSTRANE_MODULE_DIR};
    std::string tried;
    for (const std::string &place : places) {
        const std::string path = place + "/" + file;
        if (access(path.c_str(), F_OK) != 0) {
            tried += (tried.empty() ? "" : " nor in ") + place;
            continue;
        }
        // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of at a later
        // call.
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            error = std::string(what) + " needs the module " + path +
                    ", which cannot be loaded: " + (why ? why : "unknown reason");
            return nullptr;
        }
        const Entry entry = reinterpret_cast<Entry>(dlsym(handle, OSTRANE_MODULE_ENTRY_NAME));
        const void *table = entry ? entry(OSTRANE_VERSION_STRING) : nullptr;
        if (!table)
            error = std::string(what) + " needs the module " + path +
                    ", which is not the one of ostrane " OSTRANE_VERSION_STRING;
        return table;
    }
    error = std::string(what) + " needs the module " + file + ", which is not installed (not in " +
            tried + ")";
    return nullptr;
}
