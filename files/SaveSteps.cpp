#include "files/SaveSteps.h"

#include <fcntl.h>
#include <stdio.h>

namespace files {

SaveSeams& TestSeams() {
  static SaveSeams seams;
  return seams;
}

int ExchangeNames(int folder, const char* a, const char* b) {
  if (const auto& exchange = TestSeams().exchange) return exchange(folder, a, b);
  return ::renameat2(folder, a, folder, b, RENAME_EXCHANGE);
}

}  // namespace files
