#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/MyPlayToolbarDelegate.h"
#include "app/MySetDialogDelegate.h"
#include "app/MyVerticalScrollToolBarDelegate.h"
#include "app/PresetDialogDelegate.h"
#include "platform/test/UiHarness.h"

namespace orvella {

// Hears every kind of widget tap, in order, as (first argument, second argument).
struct TapRecorder : MyPlayToolbarDelegate,
                     MyVerticalScrollToolBarDelegate,
                     MySetDialogDelegate,
                     PresetDialogDelegate {
  std::vector<std::pair<int, int>> taps;
  void playToolbarClick(int type, int index) override { taps.emplace_back(type, index); }
  void VerScrollBarClick(int type, int index) override { taps.emplace_back(type, index); }
  void mySetDialogOnClick(int tag, int type) override { taps.emplace_back(tag, type); }
  void presetDialogOnClick(int tag) override { taps.emplace_back(tag, 0); }
};

// A plain screen on the window that the widgets under test are put on, driven by the harness.
class WidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = std::make_shared<ViewController>();
    ui.show(screen);
  }
  template <typename W>
  W& put(std::shared_ptr<W> widget) {
    screen->view()->addSubview(widget);
    ui.pump();
    return *widget;
  }

  UiHarness ui;
  std::shared_ptr<ViewController> screen;
  TapRecorder recorder;
};

}  // namespace orvella
