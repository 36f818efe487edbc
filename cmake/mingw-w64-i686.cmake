# Debian's mingw-w64 toolchain for 32-bit Windows (i686, win32 threads), for the cross build of
# the DLL (cmake/windows/):
#     cmake -S cmake/windows -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(OSTRANE_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${OSTRANE_MINGW}-gcc-win32)
set(CMAKE_CXX_COMPILER ${OSTRANE_MINGW}-g++-win32)
set(CMAKE_RC_COMPILER ${OSTRANE_MINGW}-windres)

# Libraries and headers come from the cross toolchain, never from the Linux system.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
