/*
 * Swaps two names in one folder atomically through renameat2, unless the caller's seams supply a
 * replacement.
 */
#include "files/SaveSteps.h"

#include <fcntl.h>
#include <stdio.h>

namespace files {

int ExchangeNames(const SaveSeams* seams, int folder, const char* a, const char* b) {
  if (seams && seams->exchange) return seams->exchange(folder, a, b);
  return ::renameat2(folder, a, folder, b, RENAME_EXCHANGE);
}

}  // namespace files
