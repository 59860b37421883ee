// Restarting a camera reached by address: the menu sends the HTTP restart and says what came of
// it once the camera has answered.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/PercentEncode.h"
#include "tests/settings/CameraSettingsFixture.h"

namespace orvella::test {
namespace {

class AddressRestartTest : public CameraSettingsTest {};

TEST_P(AddressRestartTest, TheMenuWaitsForTheCameraAndSaysWhatCameOfTheRestart) {
  const struct {
    const char* name;
    const char* pwd;  // the account the menu logs in with
    bool cameraUp;
    const char* toast;
    bool backToOpener;
  } cases[] = {
      {"accepted", kPwd, true, "devicerestarting", true},
      {"wrong account", "wrong", true, "devicerestartfail", false},
      {"camera gone", kPwd, false, "devicerestartfail", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startCameras();
    menu->setM_strPwd(c.pwd);
    ui.selectRow(menu->mTableView.get(), {0, SettingViewController::kRestartRow});
    ASSERT_NE(ui.alert(), nullptr);
    if (c.cameraUp)
      holdReplies();  // the restart is taken, its answer comes once the tap has been looked at
    else
      http.reset();
    ui.tapAlertButton(1);
    // A camera gone refuses at once: only a camera that answers can be waited for.
    if (c.cameraUp) {
      EXPECT_TRUE(toasts(ui).empty()) << "nothing is said before the camera answers";
      releaseReplies();
    }
    ASSERT_TRUE(waitFor([&] { return !toasts(ui).empty(); }, NetWorkUtiles::kTimeoutSeconds + 5));
    EXPECT_EQ(toasts(ui), std::vector<std::string>{localized(c.toast)});
    ui.advance(1);
    EXPECT_EQ(atRoot(), c.backToOpener);
    if (c.cameraUp) {
      const std::vector<std::string> raw = http->rawRequests();
      ASSERT_FALSE(raw.empty());
      EXPECT_TRUE(raw.back() == "reboot.cgi?loginuse=admin&loginpas=" + percentEncode(c.pwd) + "&")
          << "the restart request as the camera received it";
      EXPECT_EQ(std::count_if(raw.begin(), raw.end(),
                              [](const std::string& r) { return r.rfind("reboot.cgi?", 0) == 0; }),
                1);
    }
    stopCameras();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, AddressRestartTest, ::testing::Values(Road::HTTP), roadName);

}  // namespace
}  // namespace orvella::test
