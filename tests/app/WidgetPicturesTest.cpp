// Pictures of the live view's bars and dialogs as it fills them, written for a person to look at
// under <build>/screens/widgets/.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "WidgetFixture.h"
#include "app/MyPlayToolbar.h"
#include "app/MySetDialog.h"
#include "app/MyVerticalScrollToolBar.h"
#include "app/PresetDialog.h"
#include "platform/foundation/StringTable.h"
#include "platform/render/Renderer.h"

namespace orvella {
namespace {

// An unset or empty ORVELLA_BUILD_DIR means the working directory. The folder may exist already;
// if it cannot be made, create_directories throws and the test fails.
std::string outputFolder() {
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  std::string folder = std::string(build && *build ? build : ".") + "/screens/widgets";
  std::filesystem::create_directories(folder);
  return folder;
}

// Distinct colours, capped: a picture of a filled widget has many, a blank one one or two.
size_t colourCount(const Image& image) {
  std::set<uint32_t> colours;
  const auto& rgba = image.rgba();
  // Packs each pixel's four bytes into one number so that the set compares whole pixels. Counting
  // stops at 64, far above the 8 the test asks for, so a colourful picture need not be read to its
  // end.
  for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 64; i += 4)
    colours.insert(uint32_t(rgba[i]) << 24 | uint32_t(rgba[i + 1]) << 16 |
                   uint32_t(rgba[i + 2]) << 8 | rgba[i + 3]);
  return colours.size();
}

// Fills all eight buttons: pictures on 0 to 4 and 7, titles on 5 and 6. Button 5 is disabled to
// get that state into the picture.
std::shared_ptr<View> topBar() {
  auto bar = std::make_shared<MyPlayToolbar>(Rect(0, 0, 480, 40), 8);
  bar->SetBtnWidth(60, 6);
  const char* images[] = {"more.png", "vert_tour.png", "hori_tour.png", "hori_mirror.png",
                          "vert_mirror.png"};
  for (int i = 0; i < 5; ++i) bar->SetBtnImage(images[i], ControlState::Normal, i);
  bar->SetBtnImage("exitbutton.png", ControlState::Normal, 7);
  bar->SetBtnTitle("Preset", 6);
  bar->SetBtnTitle("Front door", 5);
  bar->SetBtnEnable(false, 5);
  return bar;
}

// Buttons 3 to 5 get neither picture nor title here, and button 2 is put in its selected state.
std::shared_ptr<View> bottomBar() {
  auto bar = std::make_shared<MyPlayToolbar>(Rect(0, 280, 480, 40), 8);
  bar->SetBtnWidth(60, 6);
  bar->SetBtnImage("takepic.png", ControlState::Normal, 0);
  bar->SetBtnImage("record.png", ControlState::Normal, 1);
  bar->SetBtnImage("audio.png", ControlState::Normal, 2);
  bar->SetBtnImage("ptz_playmode_enlarge.png", ControlState::Normal, 7);
  bar->SetBtnTitle("QVGA", 6);
  bar->SetBtnSelect(true, 2);
  return bar;
}

std::shared_ptr<View> sideBar() {
  auto bar = std::make_shared<MyVerticalScrollToolBar>(Rect(0, 41, 40, 440), 10, 1.0f, false);
  bar->setBtnTitle(localized("play_mode"), 0);
  const char* images[] = {"contrast.png",   "brightness.png", "ptzdefault.png",
                          "led_open.png",   "led_close.png",  "gpio_open.png",
                          "gpio_close.png", "waves.png",      "playalarm.png"};
  // Button 0 has the title, so picture i goes to button i + 1: the nine pictures fill 1 to 9 of
  // the ten.
  for (int i = 0; i < 9; ++i) bar->setBtnImag(images[i], i + 1);
  return bar;
}

// Makes one button per title. titles must not be empty, because button 0 is selected at the end.
std::shared_ptr<View> dialog(const Rect& frame, const std::vector<std::string>& titles) {
  auto dialog = std::make_shared<MySetDialog>(frame, static_cast<int>(titles.size()));
  dialog->setBackgroundColor({0.5, 0.5, 0.5, 0.8});
  for (size_t i = 0; i < titles.size(); ++i) dialog->setBtnTitle(titles[i], static_cast<int>(i));
  dialog->setBtnSelected(true, 0);
  return dialog;
}

std::shared_ptr<View> presetPad() {
  auto pad = std::make_shared<PresetDialog>(Rect(249, 50, 200, 190), 4);
  pad->setBackgroundColor({0.5, 0.5, 0.5, 0.8});
  return pad;
}

TEST_F(WidgetFixture, PicturesOfTheBarsAndDialogs) {
  struct Case {
    const char* name;
    std::shared_ptr<View> widget;
  };
  const Case cases[] = {
      {"top-bar", topBar()},
      {"bottom-bar", bottomBar()},
      {"side-bar", sideBar()},
      {"play-mode-dialog",
       dialog({100, 45, 120, 130}, {localized("play_goodvalue"), localized("play_fastspeed"),
                                    localized("play_goodfast")})},
      {"power-line-dialog", dialog({100, 45, 120, 120}, {"50Hz", "60Hz"})},
      {"alarm-dialog",
       dialog({180, 40, 120, 120}, {localized("play_alarmopen"), localized("play_alarmclose")})},
      {"frame-rate-dialog",
       dialog({100, 45, 120, 180}, {"5fps", "10fps", "15fps", "20fps", "25fps", "30fps"})},
      {"preset-dialog", presetPad()},
  };
  const std::string folder = outputFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The widget joins the screen and the harness is pumped before drawing, so that work still
    // queued for it can run first.
    put(c.widget);
    ImagePtr picture = Renderer::renderView(*c.widget);
    // ASSERT, because the checks below dereference the picture.
    ASSERT_TRUE(picture);
    // One pixel per point of the frame: the top bar must come out 480 by 40.
    EXPECT_EQ(picture->width(), static_cast<int>(c.widget->frame().width()));
    EXPECT_EQ(picture->height(), static_cast<int>(c.widget->frame().height()));
    EXPECT_GT(colourCount(*picture), 8u) << "buttons drawn";
    EXPECT_TRUE(Renderer::writePNG(*picture, folder + "/" + c.name + ".png"));
    // Taken off again so that the next widget has the screen to itself.
    c.widget->removeFromSuperview();
  }
}

}  // namespace
}  // namespace orvella
