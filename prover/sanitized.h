// GULPQUEST_SANITIZED in the sanitizers' builds (tests only, never a
// server's), whose own reports need files and threads: there the provers
// and their zygotes go without their system call filters.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GULPQUEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GULPQUEST_SANITIZED 1
#endif
#endif
