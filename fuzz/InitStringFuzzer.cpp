// Feeds arbitrary texts to the init-string unscrambler (no host lookups: those would leave the
// process); whatever it accepts must scramble back to a text that unscrambles the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "p2p/InitString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  const auto plain = decStr(text.c_str());
  if (!plain) return 0;
  const auto again = decStr(encStr(plain.get()).c_str());
  if (!again || std::strcmp(plain.get(), again.get()) != 0) std::abort();
  return 0;
}
