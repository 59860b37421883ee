/*
 * Turns argv into calls of the caller's apply, one per option, and decides whether the program
 * runs on or exits. The short options are derived from the same table getopt_long reads, and each
 * complaint goes through usageError, whose 2 becomes the exit status. Parsing stops at the first
 * help, version or error, so options before it have already been applied.
 */
#include "platform/foundation/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvella {

namespace {

// getopt's short options from the table: every option whose id is a letter ("-v" for --verbose),
// so that no short spelling the help offers can be missing.
std::string shortOptions(const option* options) {
  // The leading ':' makes getopt_long answer ':' for a missing value, which would otherwise come
  // back as '?' like an unknown option.
  std::string letters = ":";
  for (const option* o = options; o->name; ++o) {
    if (!std::isalpha(o->val)) continue;
    letters += static_cast<char>(o->val);
    if (o->has_arg == required_argument) letters += ':';
  }
  return letters;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, char** argv, const option* options,
                                    const char* program, const char* usage, const char* version,
                                    const ApplyOption& apply) {
  opterr = 0;
  // getopt keeps its position in a global, so each parse has to start it again.
  optind = 1;
  const std::string letters = shortOptions(options);
  for (int id; (id = getopt_long(argc, argv, letters.c_str(), options, nullptr)) != -1;) {
    if (id == kHelpOption) {
      fputs(usage, stdout);
      return 0;
    }
    if (id == kVersionOption) {
      printf("%s %s\n", program, version);
      return 0;
    }
    if (id == '?')
      return usageError(program, "unknown option '" + std::string(argv[optind - 1]) + "'");
    if (id == ':') return usageError(program, std::string(argv[optind - 1]) + " wants a value");
    const std::string error = apply(id, optarg);
    if (!error.empty()) return usageError(program, error);
  }
  if (optind < argc)
    return usageError(program, "unexpected argument '" + std::string(argv[optind]) + "'");
  return std::nullopt;
}

bool parseNumber(const char* text, double low, double high, double& value) {
  char* end = nullptr;
  errno = 0;
  value = strtod(text, &end);
  // strtod accepts "inf" and "nan", hence isfinite; errno catches overflow. value is overwritten
  // even when the answer is false.
  return end != text && *end == '\0' && errno == 0 && std::isfinite(value) && value >= low &&
         value <= high;
}

int usageError(const char* program, const std::string& message) {
  fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, message.c_str(), program);
  return 2;
}

}  // namespace orvella
