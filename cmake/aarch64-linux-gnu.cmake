# Cross-compiles for 64-bit ARM Linux (aarch64) from Debian with its cross compiler and the
# arm64 libraries of the build machine's multiarch folders (dpkg --add-architecture arm64).
# Programs are the build machine's; libraries, headers and pkg-config files are arm64's only.
#
# Programs built for the target (JUCE's LV2 description dumper, the tests) run under qemu's
# user-mode emulator with the machine's own root, where multiarch keeps the arm64 loader, C
# library and the rest together. (The cross toolchain's root, /usr/aarch64-linux-gnu, has a C
# library of another Debian revision than the multiarch one: a program that loads both, through a
# library from the multiarch folders, hangs in the loader.)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QRW_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QRW_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QRW_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QRW_CROSS_TRIPLE})

# Debian's cross compiler already searches the multiarch folders /usr/lib/aarch64-linux-gnu and
# /usr/include/aarch64-linux-gnu; CMake's own searches stay in the cross root and those folders.
set(CMAKE_FIND_ROOT_PATH /usr/${QRW_CROSS_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QRW_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
