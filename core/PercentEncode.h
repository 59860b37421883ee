#pragma once

#include <string>
#include <string_view>

namespace orvella {

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~"), so a
// value with "&", "=", a space or "%" stays one value inside a CGI query.
std::string percentEncode(std::string_view value);

}  // namespace orvella
