/*
 * Turns an uncaught exception into a log entry and a pre-filled mail. The installed terminate
 * handler collects type, message and stack into a CrashedException, reports it, then aborts.
 * Secrets are fetched from the registered provider at crash time, under the lock that also guards
 * its replacement, and are masked in both outputs.
 */
#include "app/UncaughtExceptionHandler.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

namespace {

std::mutex g_providerLock;
std::function<std::vector<std::string>()> g_secretsProvider;

std::string blotOut(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    // The search resumes after the six-character mask, so a secret such as "*" cannot match its
    // own replacement and loop forever.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 6))
      text.replace(at, secret.size(), "******");
  }
  return text;
}

std::string joined(const std::vector<std::string>& lines, const char* separator) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? separator : "") + lines[i];
  return out;
}

std::string demangled(const char* name) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free; on failure the raw name is used.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && plain ? plain.get() : name;
}

std::vector<std::string> callStack() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  // One malloc block holds the pointers and their strings, so a single free releases it. It is
  // null when allocation fails, which leaves the stack empty.
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::vector<std::string> out;
  for (int i = 0; symbols && i < count; ++i) out.emplace_back(symbols.get()[i]);
  return out;
}

[[noreturn]] void onTerminate() {
  CrashedException crashed;
  // The type is null when terminate was called with no exception in flight.
  if (std::type_info* type = abi::__cxa_current_exception_type()) {
    crashed.name = demangled(type->name());
    try {
      // Rethrowing is how the message is reached; anything not derived from std::exception keeps
      // its type name but an empty reason.
      std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
      crashed.reason = e.what();
    } catch (...) {
    }
  } else {
    crashed.name = "std::terminate";
  }
  crashed.callStackSymbols = callStack();
  UncaughtExceptionHandler(crashed);
  std::abort();
}

}  // namespace

std::string crashMailText(const CrashedException& exception, const std::string& recipient,
                          const std::vector<std::string>& secrets) {
  const std::string body = "感谢您的配合!<br><br><br>Error Detail:<br>" + exception.name +
                           "<br>--------------------------<br>" + exception.reason +
                           "<br>---------------------<br>" +
                           joined(exception.callStackSymbols, "<br>");
  // Masking precedes percent-escaping, since a secret with an escaped space would no longer match.
  return blotOut("mailto:" + recipient + "?subject=bug报告&body=" + body, secrets);
}

void setCrashSecretsProvider(std::function<std::vector<std::string>()> provider) {
  std::lock_guard lock(g_providerLock);
  g_secretsProvider = std::move(provider);
}

void UncaughtExceptionHandler(const CrashedException& exception) {
  std::vector<std::string> secrets;
  {
    std::lock_guard lock(g_providerLock);
    // Runs with the lock held, so the provider must not call setCrashSecretsProvider.
    if (g_secretsProvider) secrets = g_secretsProvider();
  }
  const std::string described = exception.name + ": " + exception.reason;
  orvella::log("CRASH: %s", blotOut(described, secrets).c_str());
  orvella::log("Stack Trace: %s",
               blotOut(joined(exception.callStackSymbols, "\n"), secrets).c_str());
  const std::string recipient =
      orvella::UserDefaults::standard().stringForKey(kCrashReportRecipientKey);
  // Escaped as a URL escapes text: the mailto: scheme's own separators stay as they are.
  orvella::Application::shared().openURL(
      orvella::percentEscape(crashMailText(exception, recipient, secrets)));
}

void InstallUncaughtExceptionHandler() { std::set_terminate(onTerminate); }
