#pragma once

#include <functional>
#include <string>
#include <vector>

// What the crash report tells of an exception nobody caught.
struct CrashedException {
  std::string name;    // the exception's type
  std::string reason;  // its message
  std::vector<std::string> callStackSymbols;
};

// The user default naming who receives crash reports; there is no built-in address.
inline constexpr char kCrashReportRecipientKey[] = "CrashReportRecipient";

// The unescaped "mailto:" text of the report, with every secret blotted out.
std::string crashMailText(const CrashedException& exception, const std::string& recipient,
                          const std::vector<std::string>& secrets);

// Logs the exception and hands the pre-filled mail to the platform's URL opener. Texts the
// secrets provider names (camera passwords) never reach the log or the mail.
void UncaughtExceptionHandler(const CrashedException& exception);
void setCrashSecretsProvider(std::function<std::vector<std::string>()> provider);

// Makes UncaughtExceptionHandler the process's terminate handler; after the report the process
// aborts as it would have without one.
void InstallUncaughtExceptionHandler();
