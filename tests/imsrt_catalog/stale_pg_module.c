/* stale_pg_module.c - a libimspgstore.so of another build, for pg_module.sh: its entry point
 * knows no interface version this program asks for.
 * SPDX-License-Identifier: Apache-2.0 */
#include <stddef.h>

const void* imspgstore_entry(int version);

const void* imspgstore_entry(int version) {
  (void)version;
  return NULL;
}
