# Cross-builds for 64-bit Windows with Debian's mingw-w64, the posix thread
# model (std::thread and the condition variables need it). Used by the
# windows preset and by scripts/windows_sdl2.sh for SDL2 itself.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GULPQUEST_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GULPQUEST_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GULPQUEST_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${GULPQUEST_MINGW}-windres)
set(CMAKE_AR ${GULPQUEST_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${GULPQUEST_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the mingw-w64 tree and the prefixes given
# (CMAKE_PREFIX_PATH), never from the build machine's own /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${GULPQUEST_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes go into the program, so nothing but the system's
# own DLLs (and SDL2.dll beside it) is needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")

# SDL2 for Windows, built by scripts/windows_sdl2.sh, is searched as one
# more root.
if(GULPQUEST_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${GULPQUEST_WINDOWS_PREFIX})
endif()
