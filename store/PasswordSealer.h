#pragma once

#include <string>

namespace orvella {

// Keeps camera passwords out of the database file in the clear: a stored password is
// "sbx1:" + base64(nonce | secretbox ciphertext) under a random key kept in a 0600 file beside the
// database. Texts without that prefix are plaintext rows written by older versions.
class PasswordSealer {
 public:
  explicit PasswordSealer(std::string keyPath);

  enum class Stored { Sealed, Plaintext, Unreadable };

  // The stored text for a password; empty when no key could be read or made.
  std::string seal(const std::string& password);
  // Reads a stored text into password and tells which form it had. An unreadable sealed text
  // (another key, damaged) leaves password empty.
  Stored unseal(const std::string& stored, std::string& password);

 private:
  bool loadKey();

  std::string m_keyPath;
  std::string m_key;  // crypto_secretbox_KEYBYTES once loaded
};

}  // namespace orvella
