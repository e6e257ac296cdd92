# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-thread
# variant, which has std::thread and a complete std::filesystem). Executables
# are linked statically so that they run without MinGW DLLs beside them;
# ctest runs them through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the MinGW sysroot only, never from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit Windows stack is 16-byte aligned, and GCC cannot realign it for
# 32- and 64-byte registers it spills (the checksum's wide folds): have the
# assembler encode every aligned vector move as an unaligned one, which costs
# nothing on aligned data. Debian's MinGW GCC already emits unaligned moves;
# this keeps it so with a compiler that does not.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The desktop program needs Qt built for Windows (scripts/build-qt-mingw.sh):
# pass its prefix as MORVANE_QT_MINGW_PREFIX. Qt's packages are then found in
# that prefix, and its build tools (moc, rcc, uic) in the host's Qt of the
# same version.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVANE_QT_MINGW_PREFIX)
if(MORVANE_QT_MINGW_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${MORVANE_QT_MINGW_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${MORVANE_QT_MINGW_PREFIX}/lib/cmake")
  set(QT_HOST_PATH /usr CACHE PATH "Host Qt for the build tools")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Host Qt's CMake packages")
endif()
