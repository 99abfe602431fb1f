// SPDX-License-Identifier: Apache-2.0
/* sanitizer_options.c - the address sanitizer's options that every program of the sanitizer
 * build starts with; ASAN_OPTIONS in the environment still changes them.
 *
 * intercept_tls_get_addr=0: GCC 12's run-time takes some thread-local blocks of modules loaded
 * with dlopen (the plug-in, the IMS run-time, Qt) for blocks of an old glibc's layout, reads a
 * bogus range from their "header" and crashes in the leak check at exit ("Tracer caught signal
 * 11"), depending on where the block happened to be allocated. Without the interception the
 * leak check still finds those blocks: glibc allocates them on the heap and keeps them in each
 * thread's vector of blocks. */
const char* __asan_default_options(void);

__attribute__((visibility("default"), used)) const char* __asan_default_options(void) {
  return "intercept_tls_get_addr=0";
}
