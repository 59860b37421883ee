#pragma once

#include <string>

namespace orvella {

// Keeps camera passwords out of the database file in the clear: a stored password is
// "sbx1:" + base64(nonce | secretbox ciphertext) under a random key kept in a 0600 file beside the
// database. Texts without that prefix are plaintext rows written by older versions.
//
// The key file is made only where none exists, and never replaced: a damaged one (not a key's
// size) is left as it is, and nothing can be sealed or opened until it is put right.
class PasswordSealer {
 public:
  explicit PasswordSealer(std::string keyPath);

  enum class Stored { Sealed, Plaintext, Unreadable };

  // The stored text for a password; empty when no key could be read or made.
  std::string seal(const std::string& password);
  // Reads a stored text into password and tells which form it had. An unreadable sealed text
  // (another key, damaged) leaves password empty.
  Stored unseal(const std::string& stored, std::string& password);
  // True for a text in the sealed form (whether or not this key opens it).
  static bool isSealed(const std::string& stored);
  // True when the key file is there but cannot be used.
  bool isKeyDamaged() const { return m_keyDamaged; }

 private:
  bool loadKey();
  bool readKey();

  std::string m_keyPath;
  std::string m_key;  // crypto_secretbox_KEYBYTES once loaded
  bool m_keyDamaged = false;
};

}  // namespace orvella
