#pragma once

#include <string>

namespace orvella {

// When the database file at path is damaged (not a database, or failing SQLite's quick check), it
// is set aside byte for byte (setFileAside, its new name in aside) and a new file at path receives
// every row of its tables that can still be read. A file that is sound, absent or cannot be
// checked (busy, unreadable) is left as it is, aside empty. False when the file is damaged and
// could not be set aside: it is then not to be written.
bool setAsideIfDamaged(const std::string& path, std::string& aside);

}  // namespace orvella
