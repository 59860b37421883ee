/*
 * Locates the application's folders from the environment and does the file work on them. Both
 * atomic writers share one path: writeTemporary puts the bytes in a private file beside the
 * target, then moveIntoPlace renames it, with the flags deciding whether an existing file may be
 * replaced. A failed write or rename removes the temporary file and leaves the target as it was.
 */
#include "platform/foundation/Documents.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvella {

std::string userHomePath() {
  const char* user = getenv("HOME");
  return user && *user ? user : ".";
}

std::string xdgFolder(const char* variable, const char* fallback) {
  if (const char* folder = getenv(variable); folder && *folder) return folder;
  return userHomePath() + "/" + fallback;
}

std::string homePath() {
  if (const char* home = getenv("ORVELLA_HOME"); home && *home) return home;
  return xdgFolder("XDG_DATA_HOME", ".local/share") + "/orvella";
}

std::string documentsPath() {
  std::string path = homePath() + "/Documents";
  createFolder(path);
  return path;
}

bool createFolder(const std::string& path) {
  // The search starts at 1 to skip a leading slash: "/a/b" makes "/a", then, with no slash left,
  // the whole path.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST also comes back for a plain file of that name, so only stat can tell that path is a
  // folder.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void makePrivate(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link is neither a regular file nor a folder here
  // and is left alone.
  if (lstat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0 &&
      (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
    chmod(path.c_str(), S_ISDIR(st.st_mode) ? 0700 : 0600);
}

namespace {

// Writes bytes to a new private file beside path; its name, or empty on any failure.
std::string writeTemporary(const std::string& path, const std::string& bytes) {
  // The temporary file shares the target's folder because a rename cannot cross file systems.
  std::string temporary = path + ".tmp-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return {};
  fchmod(fd, 0600);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the caller renames, so the final name is not given to bytes still
  // waiting to be written.
  bool ok = done == bytes.size() && fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even when the write
  // failed.
  ok = close(fd) == 0 && ok;
  if (ok) return temporary;
  unlink(temporary.c_str());
  return {};
}

bool moveIntoPlace(const std::string& temporary, const std::string& path, unsigned flags) {
  if (temporary.empty()) return false;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), flags) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

constexpr int kMaxSetAside = 1000;

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
  return moveIntoPlace(writeTemporary(path, bytes), path, 0);
}

bool createFileAtomically(const std::string& path, const std::string& bytes) {
  return moveIntoPlace(writeTemporary(path, bytes), path, RENAME_NOREPLACE);
}

std::string setFileAside(const std::string& path) {
  for (int n = 1; n <= kMaxSetAside; ++n) {
    std::string aside = path + ".damaged-" + std::to_string(n);
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
      return aside;
    // Only a taken name is worth another number: with ".damaged-1" present the next try is
    // ".damaged-2". Any other error would repeat.
    if (errno != EEXIST) return {};
  }
  return {};
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  // An empty file sets failbit on all, not on in, so it still reads successfully as an empty
  // string.
  all << in.rdbuf();
  bytes = all.str();
  return !in.bad();
}

}  // namespace orvella
