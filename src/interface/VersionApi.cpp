// The library's version, as it was built: a program compares it with the OSTRANE_VERSION_...
// macros of the header it was compiled with.
#include "ostrane.h"

extern "C" OSTRANE_API int ostrane_version_number(void)
{
    return OSTRANE_VERSION_NUMBER;
}

extern "C" OSTRANE_API const char *ostrane_version(void)
{
    return OSTRANE_VERSION_STRING;
}
