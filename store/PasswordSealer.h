#pragma once

#include <string>

namespace orvella {

// Keeps camera passwords out of the database file in the clear: a stored password is
// "sbx1:" + base64(nonce | secretbox ciphertext) under a random key kept in a 0600 file beside the
// database. Texts without that prefix are plaintext rows written by older versions.
//
// The key file is made only where none exists, and never replaced: a damaged one (not a key's
// size) is left as it is, and nothing can be sealed or opened until it is put right. A key file
// that is missing while passwords sealed with it are stored is lost, not absent: no new key is
// made (the old one may come back and must then open every row), and a password saved meanwhile
// is stored as a sealed text no key opens, to be typed again.
class PasswordSealer {
 public:
  // sealedPasswordsStored: whether the database holds passwords sealed with some key.
  PasswordSealer(std::string keyPath, bool sealedPasswordsStored);

  enum class Stored { Sealed, Plaintext, Unreadable };

  // The stored text for a password; empty when no key could be read or made.
  std::string seal(const std::string& password);
  // Reads a stored text into password and tells which form it had. An unreadable sealed text
  // (another key, damaged) leaves password empty.
  Stored unseal(const std::string& stored, std::string& password);
  // True for a text in the sealed form (whether or not this key opens it).
  static bool isSealed(const std::string& stored);
  // True for a stored text sealed under some key, as opposed to plaintext or one to type again.
  static bool holdsSealedPassword(const std::string& stored);
  // True when the key file is there but cannot be used.
  bool isKeyDamaged() const { return m_keyDamaged; }
  // True when the key file is missing while sealed passwords are stored.
  bool isKeyLost() const { return m_keyLost; }

 private:
  bool loadKey();
  bool readKey();

  std::string m_keyPath;
  std::string m_key;  // crypto_secretbox_KEYBYTES once loaded
  bool m_keyDamaged = false;
  bool m_keyLost = false;
};

}  // namespace orvella
