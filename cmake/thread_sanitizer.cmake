# The thread sanitizer build (preset "tsan"): the server's I/O thread, its store's threads and its provers' threads
# checked for data races while the server's tests run. It cannot be combined with the address sanitizer, and the
# hardening flags stay out of it as they stay out of that one.
option(GULPQUEST_TSAN "Build with the thread sanitizer" OFF)
if(NOT GULPQUEST_TSAN)
  return()
endif()
if(GULPQUEST_SANITIZE)
  message(FATAL_ERROR "GULPQUEST_TSAN and GULPQUEST_SANITIZE exclude each other")
endif()
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
# GCC warns that it cannot see atomic_thread_fence, which Boost.Asio's own queues use; the fences order what the
# atomics around them already order, so the warning says nothing about this program. And its instrumentation
# hides from GCC's flow analysis that a std::variant built from a value is initialised (-Wmaybe-uninitialized at
# -O2 on a push_back of one): the ci preset keeps that warning for the same code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-tsan -Wno-maybe-uninitialized)
endif()
set(GULPQUEST_HARDENING OFF CACHE BOOL "" FORCE)
