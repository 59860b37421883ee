#pragma once

#include <string>

namespace orvella {

// The user's home folder: $HOME, else the working folder.
std::string userHomePath();

// An XDG base folder: $variable when set, else ~/fallback ("XDG_STATE_HOME", ".local/state").
std::string xdgFolder(const char* variable, const char* fallback);

// The application's home: $ORVELLA_HOME, else $XDG_DATA_HOME/orvella, else ~/.local/share/orvella.
std::string homePath();

// homePath()/Documents, created 0700 on first use. Holds the database, the "server" list and one
// folder per camera.
std::string documentsPath();

// Creates path and its missing parents with mode 0700; true when it exists as a folder afterwards.
bool createFolder(const std::string& path);

// Narrows a file (to 0600) or folder (to 0700) of the application's own that others may use;
// what cannot be changed stays as it is.
void makePrivate(const std::string& path);

// Writes bytes to path through a temporary file and a rename, mode 0600; false on any failure.
bool writeFileAtomically(const std::string& path, const std::string& bytes);
// The same, but only when nothing is at path yet: an existing file is never replaced.
bool createFileAtomically(const std::string& path, const std::string& bytes);

// Moves a file that cannot be used to "<path>.damaged-N" (the first free N), keeping its bytes,
// so that a fresh one can take its place; its new path, or empty when it could not be moved.
std::string setFileAside(const std::string& path);

// The whole file, or false when it cannot be read.
bool readFile(const std::string& path, std::string& bytes);

}  // namespace orvella
