#pragma once

#include <getopt.h>

#include <functional>
#include <optional>
#include <string>

namespace orvella {

// The ids getopt_long answers for --help and --version in a program's option table.
inline constexpr int kHelpOption = 'h';
inline constexpr int kVersionOption = 255;

// Applies one option (its id in the table, its value or nullptr): an empty answer, or the message
// of a usage error.
using ApplyOption = std::function<std::string(int id, const char* value)>;

// Reads argv with getopt_long against options (which hold --help and --version under the ids
// above); an option whose id is a letter is also taken as "-letter". Nothing when the program goes
// on to run; else the status to exit with: 0 after printing usage or "program version" on standard
// output, 2 after a usage error on standard error.
std::optional<int> parseCommandLine(int argc, char** argv, const option* options,
                                    const char* program, const char* usage, const char* version,
                                    const ApplyOption& apply);

// A number and nothing after it ("5", "0.5"; not "abc", "5s" or ""), within [low, high].
bool parseNumber(const char* text, double low, double high, double& value);

// Prints "program: message" and where help is on standard error; answers 2.
int usageError(const char* program, const std::string& message);

}  // namespace orvella
