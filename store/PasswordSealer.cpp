#include "store/PasswordSealer.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/foundation/Documents.h"

namespace orvella {
namespace {

constexpr char kPrefix[] = "sbx1:";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// Creates the key file only when none exists, so two stores never replace each other's key.
bool createKeyFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST;
  unsigned char key[crypto_secretbox_KEYBYTES];
  crypto_secretbox_keygen(key);
  bool ok = ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && fsync(fd) == 0;
  sodium_memzero(key, sizeof key);
  ok = ::close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

}  // namespace

PasswordSealer::PasswordSealer(std::string keyPath) : m_keyPath(std::move(keyPath)) {}

bool PasswordSealer::loadKey() {
  if (m_key.size() == crypto_secretbox_KEYBYTES) return true;
  if (sodium_init() < 0 || !createKeyFile(m_keyPath)) return false;
  std::string key;
  if (!readFile(m_keyPath, key) || key.size() != crypto_secretbox_KEYBYTES) return false;
  m_key = std::move(key);
  return true;
}

std::string PasswordSealer::seal(const std::string& password) {
  if (!loadKey()) return {};
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 password.size());
  unsigned char* nonce = box.data();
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

PasswordSealer::Stored PasswordSealer::unseal(const std::string& stored, std::string& password) {
  password.clear();
  if (stored.compare(0, kPrefixLength, kPrefix) != 0) {
    password = stored;
    return Stored::Plaintext;
  }
  if (!loadKey()) return Stored::Unreadable;
  std::vector<unsigned char> box(stored.size());
  size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), stored.data() + kPrefixLength,
                        stored.size() - kPrefixLength, nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return Stored::Unreadable;
  std::vector<unsigned char> plain(length - crypto_secretbox_NONCEBYTES -
                                   crypto_secretbox_MACBYTES);
  if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, box.data(),
                                 reinterpret_cast<const unsigned char*>(m_key.data())) != 0)
    return Stored::Unreadable;
  password.assign(plain.begin(), plain.end());
  sodium_memzero(plain.data(), plain.size());
  return Stored::Sealed;
}

}  // namespace orvella
