# Cross-compiles for 64-bit Windows from Debian with MinGW-w64 (its posix-thread compilers, which
# give the C++ standard library its threads), linking every program and module statically, so that
# nothing but Windows' own system DLLs is needed where they run.
#
# Libraries for the target come from MinGW-w64's root and from any folders given on the command
# line as CMAKE_FIND_ROOT_PATH; programs are the build machine's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QRW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QRW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QRW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QRW_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QRW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the threads library go into each binary instead of beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Tests and try_run start the Windows programs with Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
