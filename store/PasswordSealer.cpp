/*
 * Turns camera passwords into sealed text and back with libsodium's secretbox, under one key kept
 * in a file. The constructor only decides whether that key is lost; the file is read, or first
 * made, when a password is sealed or a sealed text opened. Both paths go through loadKey, which
 * keeps the key in memory for later calls. Trouble with the key is latched in flags that last as
 * long as the object, so a key file put back is noticed only by a new one.
 */
#include "store/PasswordSealer.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace orvella {
namespace {

constexpr char kPrefix[] = "sbx1:";
// sizeof counts the terminating NUL, so this is 6 - 1 = 5.
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// Creates the key file only when none exists, so that no key is ever replaced, and whole: it is
// written aside and renamed into place.
bool createKeyFile(const std::string& path) {
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
  bool made = createFileAtomically(path, key);
  // The key leaves memory as soon as it is on disk; loadKey reads it back from the file, so a new
  // key and an existing one pass the same checks.
  sodium_memzero(key.data(), key.size());
  if (made) log("made a new camera password key %s", path.c_str());
  return made;
}

// Reads the key file itself, never what a link there points to, and narrows it to 0600 on the
// open file, so that its mode is checked on the very file read.
bool readPrivateFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The mask picks the group and other bits: 0644 gives 044, so the mode is narrowed first, while
  // 0600 gives 0 and needs no change.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ((st.st_mode & 077) == 0 || fchmod(fd, 0600) == 0);
  char buffer[256];
  ssize_t n = 0;
  while (ok && (n = read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    // The size is checked before appending, so an oversized file ends the loop with failure after
    // a few reads. A 32-byte key takes two: one returns 32, the next 0.
    ok = n > 0 && bytes.size() < sizeof buffer;  // a key is far smaller
    if (ok) bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  sodium_memzero(buffer, sizeof buffer);
  return ok;
}

}  // namespace

PasswordSealer::PasswordSealer(std::string keyPath, bool sealedPasswordsStored)
    : m_keyPath(std::move(keyPath)) {
  struct stat st {};
  // Only ENOENT counts as lost; any other lstat error leaves the matter to loadKey. lstat also
  // sees a dangling link as present, so no key is made in its place.
  m_keyLost = sealedPasswordsStored && lstat(m_keyPath.c_str(), &st) != 0 && errno == ENOENT;
  if (m_keyLost)
    log("camera password key %s is missing while passwords sealed with it are stored: no new "
        "key is made; they stay as stored until it is put back",
        m_keyPath.c_str());
}

bool PasswordSealer::loadKey() {
  if (m_key.size() == crypto_secretbox_KEYBYTES) return true;
  // The flags come before any file access, so a lost key is never replaced by a new one here and a
  // damaged one is not read and logged again for each password.
  if (m_keyDamaged || m_keyLost || sodium_init() < 0) return false;
  struct stat st {};
  if (lstat(m_keyPath.c_str(), &st) != 0 && errno == ENOENT && !createKeyFile(m_keyPath) &&
      lstat(m_keyPath.c_str(), &st) != 0)
    return false;  // neither made nor there (another store may have made it meanwhile)
  return readKey();
}

bool PasswordSealer::readKey() {
  std::string key;
  if (readPrivateFile(m_keyPath, key) && key.size() == crypto_secretbox_KEYBYTES) {
    m_key = std::move(key);
    return true;
  }
  sodium_memzero(key.data(), key.size());
  m_keyDamaged = true;
  log("camera password key %s cannot be used: left as it is; passwords can be neither opened "
      "nor saved until it is put back or removed",
      m_keyPath.c_str());
  return false;
}

std::string PasswordSealer::seal(const std::string& password) {
  // The bare prefix: sealed in form, so it loads as a password to type again.
  if (m_keyLost) return kPrefix;
  if (!loadKey()) return {};
  // The layout is nonce, then authentication tag and ciphertext. An 8-character password takes 24
  // + 16 + 8 = 48 bytes, which become 64 base64 characters, or 69 with the prefix.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 password.size());
  unsigned char* nonce = box.data();
  // secretbox needs a different nonce for each message under one key. It is random here and stored
  // with the text, so sealing the same password twice gives different texts.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                        nonce, reinterpret_cast<const unsigned char*>(m_key.data()));
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return kPrefix + text;
}

bool PasswordSealer::isSealed(const std::string& stored) {
  // A text shorter than the prefix, even an empty one, compares unequal and so counts as
  // plaintext.
  return stored.compare(0, kPrefixLength, kPrefix) == 0;
}

bool PasswordSealer::holdsSealedPassword(const std::string& stored) {
  return isSealed(stored) && stored.size() > kPrefixLength;
}

PasswordSealer::Stored PasswordSealer::unseal(const std::string& stored, std::string& password) {
  password.clear();
  if (!isSealed(stored)) {
    password = stored;
    return Stored::Plaintext;
  }
  if (!loadKey()) return Stored::Unreadable;
  // Base64 decodes to fewer bytes than it has characters, so the stored length is always room
  // enough.
  std::vector<unsigned char> box(stored.size());
  size_t length = 0;
  // The bare prefix that seal writes for a lost key decodes to 0 bytes, under the minimum of 40,
  // and ends here as Unreadable. Exactly 40 bytes is a sealed empty password.
  if (sodium_base642bin(box.data(), box.size(), stored.data() + kPrefixLength,
                        stored.size() - kPrefixLength, nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return Stored::Unreadable;
  std::vector<unsigned char> plain(length - crypto_secretbox_NONCEBYTES -
                                   crypto_secretbox_MACBYTES);
  // The tag is verified before anything is decrypted, so a wrong key or an altered text fails here
  // instead of yielding a garbled password.
  if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, box.data(),
                                 reinterpret_cast<const unsigned char*>(m_key.data())) != 0)
    return Stored::Unreadable;
  password.assign(plain.begin(), plain.end());
  sodium_memzero(plain.data(), plain.size());
  return Stored::Sealed;
}

}  // namespace orvella
