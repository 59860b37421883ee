// Password texts read from the database file: sealed, plaintext from older files, or damaged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/PasswordSealer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string keyPath = (std::filesystem::temp_directory_path() /
                                      ("orvella-fuzz-" + std::to_string(getpid()) + ".key"))
                                         .string();
  static orvella::PasswordSealer sealer(keyPath, false);
  static const int cleanup = std::atexit([] { std::filesystem::remove(keyPath); });
  (void)cleanup;

  std::string stored(reinterpret_cast<const char*>(data), size);
  std::string password;
  auto form = sealer.unseal(stored, password);
  if (form == orvella::PasswordSealer::Stored::Plaintext && password != stored) abort();
  // Whatever was read seals and reads back unchanged.
  std::string again;
  if (sealer.unseal(sealer.seal(password), again) != orvella::PasswordSealer::Stored::Sealed ||
      again != password)
    abort();
  return 0;
}
