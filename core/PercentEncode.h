#pragma once

#include <string>
#include <string_view>

namespace orvella {

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~"), so a
// value with "&", "=", a space or "%" stays one value inside a CGI query.
std::string percentEncode(std::string_view value);

// Percent-encodes only what would split a P2P request's query or end its text: "&" (between
// pairs), CR and LF (end of a request line) and NUL (end of the camera's C text). Cameras take
// every other byte of a P2P request value as it stands, so "=", "%", "@" and spaces go unchanged.
std::string percentEncodeSeparators(std::string_view value);

}  // namespace orvella
