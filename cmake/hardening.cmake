# Hardens the program as Debian hardens its own packages (dpkg-buildflags with hardening=+all): fortified libc
# calls, a strong stack protector, a position-independent executable, full RELRO and immediate binding, and
# format strings checked. Fortified calls need the optimiser, so a debug build goes without them; the sanitizers
# bring their own checks, and fortified calls would hide faults from them. The flags are for Linux programs, with
# their Windows kind below; the web build (WebAssembly) has none of these.
option(GULPQUEST_HARDENING "Build hardened, as Debian builds its packages" ON)
set(GULPQUEST_HARDENED OFF)
if(GULPQUEST_HARDENING AND WIN32)
  # The same fortified calls and stack protector (their runtime, libssp, linked in: -static also takes
  # winpthread, so the program needs no DLL of the compiler's), and the PE flags for address-space layout
  # randomisation, 64-bit at that, and non-executable data.
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-static -fstack-protector-strong LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
  set(GULPQUEST_HARDENED ON)
  return()
endif()
if(NOT GULPQUEST_HARDENING OR GULPQUEST_SANITIZE OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# A compiler that fortifies by default (Ubuntu's) is told the same level, not warned of a second definition.
# -fPIE, not the -fPIC CMake gives libraries: every library here ends up in a program, where calls need not be
# interposable.
add_compile_options(-fPIE -fstack-protector-strong -Wformat -Werror=format-security
  "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(LINKER:-z,relro LINKER:-z,now "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>")
set(GULPQUEST_HARDENED ON)
