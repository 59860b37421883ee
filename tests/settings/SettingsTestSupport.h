#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/test/UiHarness.h"
#include "ui-common/mytoast.h"

namespace orvella::test {

// A fresh ORVELLA_HOME for one test, removed afterwards.
class TempHome {
 public:
  TempHome() {
    char folder[] = "/tmp/orvella-settings-XXXXXX";
    if (mkdtemp(folder)) m_path = folder;
    setenv("ORVELLA_HOME", m_path.c_str(), 1);
  }
  ~TempHome() {
    if (!m_path.empty()) std::filesystem::remove_all(m_path);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  bool ok() const { return !m_path.empty(); }

 private:
  std::string m_path;
};

// The texts of the toasts on the window, oldest first.
inline std::vector<std::string> toasts(UiHarness& ui) {
  std::vector<std::string> texts;
  for (auto& view : ui.window().subviews())
    if (auto* toast = dynamic_cast<mytoast*>(view.get())) texts.push_back(toast->text());
  return texts;
}

}  // namespace orvella::test
