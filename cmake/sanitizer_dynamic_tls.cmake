# Works around LeakSanitizer's exit check dying in its own tracer ("Tracer caught signal 11",
# "LeakSanitizer has encountered a fatal error") after a test has passed. Seen with GCC 12's
# libasan and clang 14's compiler-rt on Debian 12 (glibc 2.36), in the tests that speak TLS:
# the tracer reads the dynamic-TLS record of the process's newest thread, finds a range that
# is not memory and faults. Measured by running one HTTPS client test 300 times, 15 at once,
# with LSAN_OPTIONS=log_threads=1 (which names the record it dies in): 9 to 10 in 300 fail;
# with dynamic TLS not tracked, 0 in 600, and leaks are still reported. It can go when that
# loop passes without it on a newer sanitizer runtime.
#
# Prepended, so ASAN_OPTIONS set by whoever runs the tests wins.
set(NUBRIK_SANITIZED_TEST_PROPERTIES
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_prepend:intercept_tls_get_addr=0:")
