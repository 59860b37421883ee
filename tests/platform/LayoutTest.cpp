/*
 * Parses short layout texts against a small owner and checks both outcomes: a wired view tree, or
 * one exact error string. On the good path the parsed root goes into a harness window and a tap is
 * sent, so outlets and actions are proven by a real event as well as by pointers. The fault tests
 * are tables of text and message, each row run against a fresh owner so that nothing bound earlier
 * can leak in. The last test goes through a view controller whose layout cannot be found.
 */
#include <gtest/gtest.h>

#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

namespace orvella {
namespace {

// The two outlets differ in kind on purpose: naming title from a Button is a kind mismatch, while
// an unlisted name is an unknown outlet.
struct Owner : LayoutOwner {
  std::shared_ptr<Label> title;
  std::shared_ptr<Button> go;
  int pressed = 0;
  OutletTable outlets() override { return {outlet("title", title), outlet("go", go)}; }
  ActionTable actions() override {
    // The key keeps its trailing colon, so touchUpInside:goTouchUp: splits at the first colon
    // only. The lambda holds this, so the owner must outlive the views bound to it.
    return {{"goTouchUp:", [this](Control&) { ++pressed; }}};
  }
};

TEST(LayoutTest, BuildsNestingAndBindsOutletsAndActions) {
  UiHarness ui;
  Owner owner;
  LayoutResult r = parseLayout(
      "# comment\n"
      "root View frame=0,0,320,480 bg=#102030\n"
      "  View frame=10,10,100,100 tag=7\n"
      "    Label outlet=title frame=0,0,100,20 text=\"Two words \\\"q\\\"\" align=center "
      "font=Arial:18\n"
      "  Button outlet=go frame=0,400,320,44 title=Go title.highlighted=Went "
      "action=touchUpInside:goTouchUp:\n",
      "t.layout", &owner);
  ASSERT_TRUE(r.ok()) << r.error;
  // Asserted because the lines below dereference both.
  ASSERT_TRUE(owner.title && owner.go);
  EXPECT_EQ(owner.title->text(), "Two words \"q\"");
  EXPECT_EQ(owner.title->font(), (Font{"Arial", 18, false}));
  EXPECT_EQ(owner.title->superview(), r.root->viewWithTag(7));
  EXPECT_EQ(r.root->backgroundColor(), Color::fromRGB255(0x10, 0x20, 0x30));
  EXPECT_EQ(owner.go->title(ControlState::Highlighted), "Went");
  ui.window().addSubview(r.root);
  ui.tap(owner.go.get());
  EXPECT_EQ(owner.pressed, 1);
}

TEST(LayoutTest, FaultsAreReportedWithFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "e.layout:1: no objects"},
      {"View\n  Gadget\n", "e.layout:2: unknown class 'Gadget'"},
      {"  View\n", "e.layout:1: indented line with no parent"},
      {"View frame=1,2,3\n", "e.layout:1: frame needs x,y,w,h"},
      {"View\n  Label text=\"open\n", "e.layout:2: unterminated quote"},
      {"View colour=#fff\n", "e.layout:1: View has no attribute 'colour'"},
      {"View\n  Label action=touchDown:goTouchUp:\n",
       "e.layout:2: action on a Label, which sends no events"},
      {"View\n\n  Button action=wiggle:goTouchUp:\n",
       "e.layout:3: action needs event:selector with a known event"},
      {"View\n  Label outlet=nothing\n", "e.layout:2: unknown outlet 'nothing'"},
      {"View\n  Button outlet=title\n", "e.layout:2: outlet 'title' is of another kind"},
      {"View bg=#12345z\n", "e.layout:1: bad colour '#12345z'"},
      {"View\n\tLabel\n", "e.layout:2: indent with spaces, not tabs"},
  };
  for (const Case& c : cases) {
    Owner owner;
    LayoutResult r = parseLayout(c.text, "e.layout", &owner);
    EXPECT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  // With no text to point into, the message carries no line number.
  LayoutResult missing = loadLayout("NoSuchScreen", nullptr);
  EXPECT_EQ(missing.error, "NoSuchScreen.layout: not found");
  EXPECT_EQ(missing.root, nullptr);
}

// A text with several faults names the first in file order, whether it lies in the text itself or
// in what the text asks of a class.
TEST(LayoutTest, OfSeveralFaultsTheFirstIsReported) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"View\n  Gadget\n  Label text=\"open\n", "e.layout:2: unknown class 'Gadget'"},
      {"View colour=#fff junk\n", "e.layout:1: View has no attribute 'colour'"},
      {"View frame=1,2,3,4 junk colour=#fff\n", "e.layout:1: expected key=value, got 'junk'"},
      {"  Gadget\n", "e.layout:1: unknown class 'Gadget'"},
      {"View\n  Button action=wiggle:x: =\n",
       "e.layout:2: action needs event:selector with a known event"},
      {"View\n  Label outlet=nothing\n\tLabel\n", "e.layout:3: indent with spaces, not tabs"},
      {"View\n  Label outlet=nothing bg=#12345z\n", "e.layout:2: bad colour '#12345z'"},
  };
  for (const Case& c : cases) {
    Owner owner;
    LayoutResult r = parseLayout(c.text, "e.layout", &owner);
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_TRUE(r.objects.empty()) << c.text;
  }
}

TEST(LayoutTest, ScreenWithBrokenLayoutStillGetsAViewAndALogLine) {
  UiHarness ui;
  ViewController screen("NoSuchScreen");
  EXPECT_NE(screen.view(), nullptr);
  EXPECT_EQ(ui.logLines().back(), "NoSuchScreen.layout: not found");
}

}  // namespace
}  // namespace orvella
