/*
 * Two encoders share one byte-by-byte loop and differ only in the predicate that picks the bytes
 * to keep; every other byte becomes "%" and two uppercase hex digits.
 */
#include "core/PercentEncode.h"

namespace orvella {

namespace {

template <class KeepAsIs>
std::string encodeUnless(std::string_view value, KeepAsIs keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    // Where char is signed, byte 0xE9 is negative and would index before kHex; as unsigned it
    // gives "%E9".
    const auto b = static_cast<unsigned char>(c);
    if (keep(b)) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string percentEncode(std::string_view value) {
  return encodeUnless(value, [](unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_' || b == '~';
  });
}

std::string percentEncodeSeparators(std::string_view value) {
  return encodeUnless(value,
                      [](unsigned char b) { return b != '&' && b != '\r' && b != '\n' && b != 0; });
}

}  // namespace orvella
