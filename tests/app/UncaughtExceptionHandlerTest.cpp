// The crash report: the mail text carries the exception's name, reason and call stack, is handed
// to the URL opener, and never holds a camera password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "app/UncaughtExceptionHandler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/test/UiHarness.h"

namespace {

// Turns each %XX escape back into its byte, so "%20" becomes a space and a Chinese character comes
// back from its UTF-8 bytes one at a time. The test i + 2 < text.size() leaves a '%' with fewer
// than two characters after it as it stands; two characters such as "zz" make std::stoi throw.
std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The reason holds the password and the first stack line the word main, so masking can be checked
// in both parts.
const CrashedException kCrash{"std::out_of_range",
                              "camera 3 of 2, password s3cret!",
                              {"0 orvella main + 12", "1 libc start + 40"}};

TEST(CrashMailTest, TextHoldsNameReasonAndStackInItsPlaces) {
  EXPECT_EQ(crashMailText(kCrash, "crash@example.org", {}),
            "mailto:crash@example.org?subject=bug报告&body=感谢您的配合!<br><br><br>Error Detail:"
            "<br>std::out_of_range<br>--------------------------<br>camera 3 of 2, password "
            "s3cret!<br>---------------------<br>0 orvella main + 12<br>1 libc start + 40");
}

TEST(CrashMailTest, HandlerOpensTheEscapedMailWithoutPasswordsAnywhere) {
  char folder[] = "/tmp/orvella-crash-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("ORVELLA_HOME", folder, 1);
  orvella::UiHarness ui;
  orvella::UserDefaults::standard().setString(kCrashReportRecipientKey, "crash@example.org");
  // The empty entry must mask nothing, as the exact log line below shows; main proves that the
  // stack is masked as well as the reason.
  setCrashSecretsProvider([] { return std::vector<std::string>{"", "s3cret!", "main"}; });

  UncaughtExceptionHandler(kCrash);
  // Taken away before the next ASSERT, since a failed ASSERT leaves the test at once and the
  // provider would stay set for later tests.
  setCrashSecretsProvider(nullptr);
  ASSERT_EQ(ui.openedURLs().size(), 1u);
  const std::string url = ui.openedURLs()[0];
  EXPECT_EQ(url.find_first_of(" <>\""), std::string::npos) << url;
  const std::string mail = percentDecoded(url);
  EXPECT_EQ(mail.rfind("mailto:crash@example.org?subject=bug报告&body=", 0), 0u) << mail;
  for (const char* part : {"std::out_of_range", "camera 3 of 2", "libc start + 40"})
    EXPECT_NE(mail.find(part), std::string::npos) << part;
  EXPECT_EQ(mail.find("s3cret!"), std::string::npos);
  for (const std::string& line : ui.logLines()) EXPECT_EQ(line.find("s3cret!"), std::string::npos);
  EXPECT_EQ(ui.logLines().at(0), "CRASH: std::out_of_range: camera 3 of 2, password ******");
  EXPECT_EQ(ui.logLines().at(1).rfind("Stack Trace: 0 orvella ****** + 12", 0), 0u);
  std::filesystem::remove_all(folder);
}

TEST(CrashMailDeathTest, UncaughtExceptionOnAThreadIsReportedWithItsStack) {
  // The statement starts a thread, so the child process runs the test binary afresh instead of
  // going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InstallUncaughtExceptionHandler();
        std::thread([] { throw std::runtime_error("sd card gone"); }).join();
      },
      "CRASH: std::runtime_error: sd card gone\nStack Trace: .+\n.*mailto:\\?subject=.*"
      "std::runtime_error%3Cbr%3E-+%3Cbr%3Esd%20card%20gone%3Cbr%3E-+%3Cbr%3E.+");
}

}  // namespace
