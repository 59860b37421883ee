// The renderer's pixels: a sample screen written as PNGs for a person to look at, and the drawing
// rules checked a few pixels at a time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Resources.h"
#include "platform/gl/YUVFrameRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace orvella {
namespace {

struct Rgba {
  int r, g, b, a;
};

Rgba pixel(const Image& image, int x, int y) {
  // Rows follow one another with four bytes a pixel: in a picture 320 wide, (10, 2) starts at byte
  // (2 * 320 + 10) * 4 = 2600. Nothing checks the range, so callers must stay inside the picture.
  const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Pixels in box noticeably darker than the background they sit on: the ink of text.
int inkIn(const Image& image, const Rect& box, int threshold = 128) {
  int count = 0;
  // The box is half open: its right and bottom edges are not counted, and fractions are cut off.
  for (int y = static_cast<int>(box.y()); y < static_cast<int>(box.maxY()); ++y)
    for (int x = static_cast<int>(box.x()); x < static_cast<int>(box.maxX()); ++x) {
      Rgba p = pixel(image, x, y);
      // Compares the sum of the channels, so the default of 128 counts a pixel whose sum is below
      // 384. Alpha plays no part.
      if (p.r + p.g + p.b < 3 * threshold) ++count;
    }
  return count;
}

std::string outputFolder() {
  // An empty variable is treated like an unset one, and the pictures then go to a screens folder
  // below the working directory.
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  std::string folder = std::string(build && *build ? build : ".") + "/screens";
  std::filesystem::create_directories(folder);
  return folder;
}

// A screen built in code that also feeds its own table. The frames set here are what the pixel
// positions in the first test rest on: bar at 20 to 64, table at 64 to 264, note at 270 to 330,
// then field and button.
class SampleList : public ViewController, public TableViewDataSource {
 public:
  std::shared_ptr<NavigationBar> bar;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Label> note;
  std::shared_ptr<TextField> field;
  struct Row {
    std::string name, status;
    CellAccessory accessory;
  };
  // Four rows of 50 fill the table's height of 200 exactly. They mix Latin and Chinese text and
  // give each row a different accessory.
  std::vector<Row> rows{{"Front door", "Online", CellAccessory::DisclosureIndicator},
                        {"客厅摄像头", "在线", CellAccessory::DetailDisclosureButton},
                        {"Garage", "Offline", CellAccessory::Checkmark},
                        {"花园 Garden", "连接中 Connecting", CellAccessory::None}};

  void viewDidLoad() override {
    view()->setBackgroundColor(Color::fromRGB255(230, 234, 240));
    bar = std::make_shared<NavigationBar>(Rect{0, 20, 320, 44});
    bar->pushItem(std::make_shared<NavigationItem>("Settings"));
    auto top = std::make_shared<NavigationItem>("Cameras 摄像机");
    top->setRightItem(std::make_shared<BarButtonItem>("Add"));
    bar->pushItem(top);
    view()->addSubview(bar);
    table = std::make_shared<TableView>(Rect{0, 64, 320, 200});
    table->setRowHeight(50);
    table->setDataSource(this);
    view()->addSubview(table);
    note = std::make_shared<Label>(Rect{10, 270, 300, 60});
    // Zero lifts the line limit, so the text can wrap; the test looks for ink in the lower half of
    // this frame.
    note->setNumberOfLines(0);
    note->setFont(Font::system(14));
    note->setText("Tap a camera to watch it. 点击摄像机即可观看实时视频，长按可以编辑。");
    view()->addSubview(note);
    field = std::make_shared<TextField>(Rect{10, 335, 300, 31});
    field->setPlaceholder("Camera name 名称");
    view()->addSubview(field);
    auto add = std::make_shared<Button>(ButtonType::RoundedRect, Rect{10, 372, 300, 40});
    add->setTitle("Add camera 添加");
    view()->addSubview(add);
    tabBarItem() = {"Cameras", "ipc30"};
  }
  void viewWillAppear(bool) override { table->reloadData(); }

  int numberOfRows(TableView&, int) override { return static_cast<int>(rows.size()); }
  // Makes a new cell on each call. The row is used as an index unchecked, so it must stay below
  // what numberOfRows returns.
  TableViewCellPtr cellForRow(TableView&, IndexPath at) override {
    auto cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, "row");
    cell->textLabel()->setText(rows[at.row].name);
    cell->detailTextLabel()->setText(rows[at.row].status);
    cell->setAccessoryType(rows[at.row].accessory);
    return cell;
  }
};

class RendererTest : public testing::Test {
 protected:
  UiHarness ui;
};

TEST_F(RendererTest, SampleScreenWithTableBarsAlertAndKeyboard) {
  auto list = std::make_shared<SampleList>();
  auto pictures = std::make_shared<ViewController>();
  pictures->tabBarItem() = {"Pictures 图片", "picture30"};
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({list, pictures});
  ui.show(tabs);
  // Section 0, row 2: the Garage row, whose blue is sampled further down.
  ui.selectRow(list->table.get(), {0, 2});

  ImagePtr screen = Renderer::renderWindow(ui.window());
  ASSERT_TRUE(screen);
  const std::string folder = outputFolder();
  EXPECT_TRUE(Renderer::writePNG(*screen, folder + "/sample-list.png"));
  // The size is asserted before any pixel is read, since pixel does no range check. It also fixes
  // the scale at one pixel a point, which lets frames serve as pixel positions.
  ASSERT_EQ(screen->width(), 320);
  ASSERT_EQ(screen->height(), 480);

  Rgba strip = pixel(*screen, 250, 2);
  EXPECT_GT(strip.r, 200) << "light status-bar strip";
  // Two pixels above the bar's lower edge at 64, where the title's letters should not reach.
  Rgba bar = pixel(*screen, 160, 62);
  EXPECT_GT(bar.b, bar.r + 60) << "the navigation bar's blue tint";
  Rgba plainRow = pixel(*screen, 200, 64 + 25);
  EXPECT_GT(plainRow.r + plainRow.g + plainRow.b, 3 * 245) << "white cell";
  Rgba selectedRow = pixel(*screen, 200, 64 + 2 * 50 + 25);
  EXPECT_GT(selectedRow.b, selectedRow.r + 100) << "selected cell is blue";
  // The last pixel line of the first row, 64 + 49 = 113; the second row starts at 114.
  Rgba separator = pixel(*screen, 200, 64 + 49);
  EXPECT_LT(separator.r, 240) << "separator under the first row";
  EXPECT_GT(inkIn(*screen, {10, 64 + 52, 150, 22}), 40) << "Chinese cell title drawn";
  EXPECT_GT(inkIn(*screen, {10, 270, 300, 60}), 150) << "wrapped note drawn";
  EXPECT_GT(inkIn(*screen, {10, 300, 300, 30}), 40) << "the note wraps onto a second line";
  Rgba tabBar = pixel(*screen, 5, 478);
  EXPECT_LT(tabBar.r, 60) << "dark tab bar";

  ui.tap(list->field.get());
  ImagePtr typing = Renderer::renderWindow(ui.window());
  EXPECT_TRUE(Renderer::writePNG(*typing, folder + "/sample-keyboard.png"));
  Rect keyboard = Keyboard::shared().frame();
  // The stricter threshold leaves out the keyboard's grey back, which is about 182 a channel, and
  // counts just the dark captions.
  EXPECT_GT(inkIn(*typing, keyboard, 100), 300) << "key captions";
  Rgba keyboardBack = pixel(*typing, 1, static_cast<int>(keyboard.maxY()) - 2);
  EXPECT_NEAR(keyboardBack.r, 182, 20);
  // Ends the editing begun by the tap, so that the keyboard is not part of the alert picture.
  ui.window().endEditing();

  AlertView alert("删除摄像机", "Delete the camera 'Front door'? 这个操作不能撤销。", nullptr,
                  "Cancel", {"OK"});
  // The alert lives on the stack, so the pointer gets a deleter that does nothing; the default one
  // would delete an object that did not come from new.
  auto shown = std::shared_ptr<AlertView>(&alert, [](AlertView*) {});
  shown->show();
  ImagePtr alerted = Renderer::renderWindow(ui.window());
  EXPECT_TRUE(Renderer::writePNG(*alerted, folder + "/sample-alert.png"));
  // The same spot as plainRow, so the two samples differ by the dimming alone.
  Rgba dimmed = pixel(*alerted, 200, 64 + 25);
  EXPECT_LT(dimmed.r, plainRow.r - 60) << "the screen darkens behind the alert";
  const Rect box = alert.frame();
  // At 255 any pixel short of pure white counts, so the box itself is enough to pass.
  EXPECT_GT(inkIn(*alerted, box, 255), 0);
  Rgba alertBack = pixel(*alerted, static_cast<int>(box.x()) + 6, static_cast<int>(box.center().y));
  EXPECT_GT(alertBack.b, alertBack.r + 20) << "the alert's dark blue box";
  // Dismissed before the function ends, because the alert's storage goes with it.
  shown->dismissWithClickedButtonIndex(0, false);
}

// A view half red (left), half blue, turned a quarter at a time about its centre.
TEST_F(RendererTest, QuarterTurnsRotateAboutTheCentre) {
  struct Case {
    double degrees;
    Point redAt, blueAt;
  };
  // Positive degrees turn clockwise on screen. The centre is (100, 100), so a red point 95 to its
  // left lands 95 above it after 90 degrees, at (100, 5), and the blue one at (100, 195).
  const Case cases[] = {{0, {5, 50}, {195, 50}},
                        {90, {100, 5}, {100, 195}},
                        {180, {195, 50}, {5, 50}},
                        {270, {100, 195}, {100, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    View root(Rect{0, 0, 200, 200});
    root.setBackgroundColor(Color::white());
    // Twice as wide as high, so a quarter turn makes it stand upright and fill the root's full
    // height of 200.
    auto turned = std::make_shared<View>(Rect{0, 50, 200, 100});
    auto left = std::make_shared<View>(Rect{0, 0, 100, 100});
    left->setBackgroundColor({1, 0, 0, 1});
    auto right = std::make_shared<View>(Rect{100, 0, 100, 100});
    right->setBackgroundColor({0, 0, 1, 1});
    turned->addSubview(left);
    turned->addSubview(right);
    turned->setTransform({c.degrees, 1});
    root.addSubview(turned);
    ImagePtr image = Renderer::renderView(root);
    Rgba red = pixel(*image, static_cast<int>(c.redAt.x), static_cast<int>(c.redAt.y));
    Rgba blue = pixel(*image, static_cast<int>(c.blueAt.x), static_cast<int>(c.blueAt.y));
    // Exact values, not near ones: a quarter turn should leave flat areas unblended.
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(blue.b, 255);
    EXPECT_EQ(blue.r, 0);
  }
}

TEST_F(RendererTest, AlphaCornersBordersAndClipping) {
  View root(Rect{0, 0, 100, 100});
  root.setBackgroundColor(Color::white());
  auto faded = std::make_shared<View>(Rect{0, 0, 50, 50});
  faded->setBackgroundColor({1, 0, 0, 1});
  // Half red over white leaves red at 255 and brings green to about 0.5 * 255 = 127.5, hence the
  // 128 give or take 2 below.
  faded->setAlpha(0.5);
  root.addSubview(faded);
  auto clipped = std::make_shared<View>(Rect{50, 50, 50, 50});
  clipped->setClipsToBounds(true);
  clipped->setCornerRadius(20);
  clipped->setBorder(3, Color::black());
  // Placed relative to its parent at (50, 50), this covers the root from 0 to 200. Without
  // clipping it would paint over the faded view and turn the pink sample green.
  auto spill = std::make_shared<View>(Rect{-50, -50, 200, 200});
  spill->setBackgroundColor({0, 1, 0, 1});
  clipped->addSubview(spill);
  root.addSubview(clipped);
  auto hidden = std::make_shared<View>(Rect{0, 50, 50, 50});
  hidden->setBackgroundColor(Color::black());
  hidden->setHidden(true);
  root.addSubview(hidden);

  ImagePtr image = Renderer::renderView(root);
  Rgba pink = pixel(*image, 25, 25);
  EXPECT_EQ(pink.r, 255);
  EXPECT_NEAR(pink.g, 128, 2);
  EXPECT_EQ(pixel(*image, 75, 75).g, 255) << "the child fills its clipped parent";
  EXPECT_EQ(pixel(*image, 51, 51).g, 255) << "rounded corner leaves the white behind";
  // Green alone would pass the line above, as the child is green too; full red as well is what
  // shows white. With a radius of 20 the corner's centre is (70, 70), and (51, 51) lies about 26
  // away, outside the curve.
  EXPECT_EQ(pixel(*image, 51, 51).r, 255);
  EXPECT_LT(pixel(*image, 75, 98).r, 40) << "border inside the bottom edge";
  EXPECT_EQ(pixel(*image, 25, 75).r, 255) << "hidden views are not drawn";
}

// Where a single line of text puts its ink, by alignment and shrinking.
TEST_F(RendererTest, LabelAlignmentShrinkAndTruncation) {
  // The two flags say whether ink is expected in the outer 40 pixels on each side. Centred text
  // expects none in either, while the long text reaches both, cut short or shrunk.
  struct Case {
    const char* name;
    TextAlignment alignment;
    bool shrink;
    std::string text;
    bool inkLeft, inkRight;
  };
  const std::string longText = "A rather long camera name that cannot fit";
  const Case cases[] = {
      {"left", TextAlignment::Left, false, "Door", true, false},
      {"right", TextAlignment::Right, false, "Door", false, true},
      {"centre", TextAlignment::Center, false, "Door", false, false},
      {"truncated", TextAlignment::Left, false, longText, true, true},
      {"shrunk", TextAlignment::Left, true, longText, true, true},
  };
  std::map<std::string, int> heights;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View root(Rect{0, 0, 200, 30});
    root.setBackgroundColor(Color::white());
    auto label = std::make_shared<Label>(Rect{0, 0, 200, 30});
    label->setText(c.text);
    label->setAlignment(c.alignment);
    label->setAdjustsFontSizeToFitWidth(c.shrink);
    root.addSubview(label);
    ImagePtr image = Renderer::renderView(root);
    EXPECT_EQ(inkIn(*image, {0, 0, 40, 30}) > 0, c.inkLeft);
    EXPECT_EQ(inkIn(*image, {160, 0, 40, 30}) > 0, c.inkRight);
    // Needed for the centred case, where both flags are false and a blank label would otherwise
    // pass.
    EXPECT_GT(inkIn(*image, {60, 0, 80, 30}) + inkIn(*image, {0, 0, 200, 30}), 0);
    // Scans one pixel line at a time: the first line with ink sets top, and the last one sets
    // bottom. Their difference stands for the glyph height.
    int top = 30, bottom = 0;
    for (int y = 0; y < 30; ++y)
      if (inkIn(*image, {0, static_cast<double>(y), 200, 1}) > 0)
        top = std::min(top, y), bottom = y;
    heights[c.name] = bottom - top;
  }
  EXPECT_LT(heights["shrunk"], heights["truncated"]) << "shrinking draws smaller glyphs";
}

// Texts keep a camera's bytes in any encoding; drawing and measuring show each bad byte as U+FFFD.
TEST_F(RendererTest, TextThatIsNotUtf8IsDrawnAndMeasuredWithReplacementCharacters) {
  // Three bytes are bad: E9 opens a three-byte sequence and D6 and D0 two-byte ones, yet none is
  // followed by the continuation it needs. Each becomes a replacement character of its own, so D6
  // D0 gives two.
  const std::string raw = "Caf\xE9 \xD6\xD0 Lab", shown = "Caf\uFFFD \uFFFD\uFFFD Lab";
  auto pictureOf = [](const std::string& text) {
    View root(Rect{0, 0, 200, 30});
    root.setBackgroundColor(Color::white());
    auto label = std::make_shared<Label>(Rect{0, 0, 200, 30});
    label->setText(text);
    root.addSubview(label);
    EXPECT_EQ(label->text(), text) << "kept as set";
    return Renderer::renderView(root)->rgba();
  };
  const auto picture = pictureOf(raw);
  EXPECT_EQ(picture, pictureOf(shown));
  // Two blank pictures would also be equal, so this makes sure that something was drawn.
  EXPECT_GT(inkIn(Image(200, 30, picture), {0, 0, 200, 30}), 0);
  const Font font = Font::system(17);
  EXPECT_EQ(measureText(raw, font).width, measureText(shown, font).width);
  // Shows that bad bytes take up room and are not just dropped.
  EXPECT_GT(measureText(raw, font).width, measureText("Caf  Lab", font).width);
}

TEST_F(RendererTest, ButtonStatesDiffer) {
  auto button = std::make_shared<Button>(ButtonType::RoundedRect, Rect{0, 0, 100, 44});
  button->setTitle("OK");
  ui.window().addSubview(button);
  // Draws the button afresh on each call and samples near its left edge, clear of the centred
  // title.
  auto sample = [&] { return pixel(*Renderer::renderView(*button), 10, 22); };
  Rgba normal = sample();
  ui.touchDown(button.get());
  Rgba pressed = sample();
  // The touch ends before the button is disabled, so the last sample does not show the pressed
  // look.
  ui.touchUp(button.get(), false);
  button->setEnabled(false);
  Rgba disabled = sample();
  EXPECT_GT(normal.r, 240) << "white at rest";
  EXPECT_GT(pressed.b, pressed.r + 100) << "blue while pressed";
  // The button is drawn alone with nothing behind it, so fading shows in the alpha and not in a
  // blended colour.
  EXPECT_LT(disabled.a, 200) << "faded when disabled";
}

TEST_F(RendererTest, NamedPicturesDecodeAndStretch) {
  ImagePtr plain = Image::named("back");
  ASSERT_TRUE(plain) << "the drawn pictures are found by name";
  // Compares pointers, not pixels: both names must give the same shared picture.
  EXPECT_EQ(plain, Image::named("back.png")) << "decoded once, with or without the suffix";
  EXPECT_FALSE(Image::named("no-such-picture"));
  // A name that climbs out of the folder is refused, even though it ends in a picture that can be
  // found by its plain name.
  EXPECT_FALSE(Image::named("../images/back"));

  View root(Rect{0, 0, 120, 60});
  root.setBackgroundColor({0, 1, 0, 1});
  auto view = std::make_shared<ImageView>(Rect{0, 0, 120, 60});
  view->setImageNamed("back");
  root.addSubview(view);
  ImagePtr image = Renderer::renderView(root);
  // Every third pixel each way gives 20 * 40 = 800 samples, each counted once if it is no longer
  // pure green.
  int changed = 0;
  for (int y = 0; y < 60; y += 3)
    for (int x = 0; x < 120; x += 3)
      changed += pixel(*image, x, y).g != 255 || pixel(*image, x, y).r != 0;
  EXPECT_GT(changed, 50) << "the picture covers the green";

  const std::string file = outputFolder() + "/roundtrip.png";
  ASSERT_TRUE(Renderer::writePNG(*image, file));
  ImagePtr back = Image::fromFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 120);
  // PNG is lossless, so writing and reading back must return the same bytes.
  EXPECT_EQ(back->rgba(), image->rgba());

  std::string bytes;
  ASSERT_TRUE(readFile(file, bytes));
  EXPECT_FALSE(Image::fromPNG(bytes.substr(0, bytes.size() / 2))) << "truncated";
  EXPECT_FALSE(Image::fromPNG("not a picture"));
  std::string huge = bytes;
  // A PNG's width is a big-endian number at byte 16, after the signature and the header chunk's
  // length and type. Setting its top byte turns 120 into 0x7f000078, about 2.1 billion, which must
  // be refused.
  huge[16] = '\x7f';  // width in the header: 2 billion pixels
  EXPECT_FALSE(Image::fromPNG(huge));
}

// A GL view's frame, handed over each draw, is stretched over its view.
TEST_F(RendererTest, CompositesContentProviderFrames) {
  YUVFrameRenderer gl;
  const std::string resources = resourcesPath() + "/";
  gl.setUp(resources + "Shader.vsh", resources + "Shader.fsh");
  constexpr int kSide = 16;
  // A saturated red in limited-range BT.601.
  std::vector<unsigned char> frame(kSide * kSide * 3 / 2, 81);
  // The frame is planar with quarter-size colour planes: 256 bytes of luma, then 64 of U and 64 of
  // V, 384 in all. With 81, 90 and 240, red is about 1.164 * 65 + 1.596 * 112 = 254, while green
  // comes out near 0.
  std::fill(frame.begin() + kSide * kSide, frame.begin() + kSide * kSide * 5 / 4, 90);
  std::fill(frame.begin() + kSide * kSide * 5 / 4, frame.end(), 240);

  View root(Rect{0, 0, 100, 100});
  root.setBackgroundColor(Color::white());
  auto video = std::make_shared<View>(Rect{20, 20, 60, 40});
  video->setBackgroundColor(Color::grey());
  // Called when the view is drawn, so a later frame shows without setting anything on the view. It
  // holds gl by reference, so gl is declared first and outlives the views. The drawable size
  // matches the view's 60 by 40.
  video->setContentProvider([&] {
    gl.view().setDrawableSize(60, 40);
    return gl.view().display();
  });
  root.addSubview(video);
  Rgba before = pixel(*Renderer::renderView(root), 50, 40);
  // Black rather than the grey background, so the provider's picture already covers the view
  // before any frame arrives.
  EXPECT_LT(before.r, 20) << "black before the first frame";
  gl.writeFrame(frame.data(), static_cast<int>(frame.size()), kSide, kSide);
  ImagePtr after = Renderer::renderView(root);
  Rgba red = pixel(*after, 50, 40);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 60);
  EXPECT_EQ(pixel(*after, 10, 10).g, 255) << "outside the view stays white";
}

}  // namespace
}  // namespace orvella
