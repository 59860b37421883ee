// A small screen built only on the platform layer, driven end to end by the harness: a camera
// list with an add form, delete by swipe, a confirmation alert and a cell layout.
#include <gtest/gtest.h>

#include "platform/foundation/StringTable.h"
#include "platform/test/UiHarness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/NavigationController.h"

namespace orvella {
namespace {

// The row view of the camera list. Both labels start null and are reached through outlets(), and
// SampleForm::cellForRow writes to them unchecked, so a cell must come from its layout with both
// outlets bound. The strings are keys apart from the members: renaming a member leaves its outlet
// name as it was.
class SampleCell : public TableViewCell {
 public:
  std::shared_ptr<Label> NameLable, StatusLable;
  OutletTable outlets() override {
    return {outlet("NameLable", NameLable), outlet("StatusLable", StatusLable)};
  }
};

class SampleForm : public ViewController,
                   public TableViewDataSource,
                   public TableViewDelegate,
                   public AlertViewDelegate {
 public:
  // The string names the layout, the same name the tablet test gives to layoutPath.
  SampleForm() : ViewController("SampleForm") {}
  std::shared_ptr<NavigationBar> navigationBar;
  std::shared_ptr<TableView> cameraList;
  std::shared_ptr<TextField> nameField;
  std::shared_ptr<Button> btnAdd;
  // The model behind the table. numberOfRows and cellForRow read it directly, so a change to it
  // has to be followed by reloadData or deleteRows.
  std::vector<std::string> cameras{"Door", "Garden"};
  // One log for two sources, in the order they happen: the names of selected rows and "alert-ok"
  // for a closed alert.
  std::vector<std::string> opened;
  int touchDowns = 0;
  std::shared_ptr<AlertView> alert;

  OutletTable outlets() override {
    return {outlet("navigationBar", navigationBar), outlet("cameraList", cameraList),
            outlet("nameField", nameField), outlet("btnAdd", btnAdd)};
  }
  // A full tap runs both handlers: the touch down is only counted, and the touch up does the
  // adding.
  ActionTable actions() override {
    return {{"btnAddTouchDown:", [this](Control&) { ++touchDowns; }},
            {"btnAddTouchUp:", [this](Control&) { add(); }}};
  }
  // Needs the outlets bound already, since cameraList is used unchecked. The identifier registered
  // here must match the one cellForRow dequeues.
  void viewDidLoad() override {
    cameraList->setDataSource(this);
    cameraList->setTableDelegate(this);
    cameraList->registerLayout("SampleCell", "CameraListCell");
  }
  // Fills the list on first showing and again on the way back from a pushed detail screen.
  void viewWillAppear(bool) override { cameraList->reloadData(); }

  // An empty name raises the alert and leaves the list as it was. Otherwise the name joins the
  // model before the reload, because the reload reads the new row count and texts from there.
  void add() {
    if (nameField->text().empty()) {
      alert = std::make_shared<AlertView>("Message", "Name?", this, localized("OK"));
      alert->show();
      return;
    }
    // The text is stored before the next line clears the field; the other way round an empty name
    // would be added.
    cameras.push_back(nameField->text());
    nameField->setText("");
    // Ends editing, which puts the keyboard away; the test checks that it is hidden after the add.
    view()->endEditing();
    cameraList->reloadData();
  }
  void clickedButtonAtIndex(AlertView&, int) override { opened.push_back("alert-ok"); }

  int numberOfRows(TableView&, int) override { return static_cast<int>(cameras.size()); }
  TableViewCellPtr cellForRow(TableView& table, IndexPath at) override {
    // Unlike Numbers below, this makes no cell of its own: it relies on viewDidLoad's registration
    // to supply one when none is free. The cast gives null if the layout's class is not registered
    // as SampleCell, which SetUp takes care of.
    auto cell = std::dynamic_pointer_cast<SampleCell>(table.dequeueReusableCell("CameraListCell"));
    // Both texts are set on each call, since a reused cell still carries those of its former row.
    cell->NameLable->setText(cameras[at.row]);
    cell->StatusLable->setText("Online");
    return cell;
  }
  bool commitsDeletes() const override { return true; }
  void commitDelete(TableView& table, IndexPath at) override {
    // The model shrinks first, because deleteRows compares the data source's row count with the
    // rows it is told to remove. With three cameras and one row deleted, it must already find two.
    cameras.erase(cameras.begin() + at.row);
    table.deleteRows({at}, RowAnimation::Automatic);
  }
  void didSelectRow(TableView& table, IndexPath at) override {
    table.deselectRow(at, true);
    opened.push_back(cameras[at.row]);
    auto detail = std::make_shared<ViewController>();
    detail->setTitle(cameras[at.row]);
    // Needs a navigation controller around the form. The first test provides one; the tablet test
    // shows the form bare and selects no row.
    navigationController()->pushViewController(detail, true);
  }
};

class SampleScreenTest : public ::testing::Test {
 protected:
  // Runs before each test, so the layout folder and the cell's factory are known before a form
  // loads its view.
  void SetUp() override {
    addLayoutSearchPath(std::string(ORVELLA_TEST_LAYOUTS));
    registerViewClass("SampleCell", [] { return std::make_shared<SampleCell>(); });
  }
};

TEST_F(SampleScreenTest, AddSelectDeleteAndAlertThroughTheHarness) {
  UiHarness ui;
  auto form = std::make_shared<SampleForm>();
  auto nav = std::make_shared<NavigationController>(form);
  // The form's layout brings its own navigationBar, so the controller's bar is hidden.
  nav->setNavigationBarHidden(true);
  ui.show(nav);
  // Shows that the layout was loaded and its outlets bound; the lines after it dereference them.
  ASSERT_TRUE(form->btnAdd);
  EXPECT_EQ(form->navigationBar->topItem()->title(), "Cameras");
  ASSERT_EQ(ui.visibleCells(form->cameraList.get()).size(), 2u);
  EXPECT_TRUE(ui.findLabel("Garden"));

  ui.tap(form->btnAdd.get());  // empty name: an alert
  EXPECT_EQ(form->touchDowns, 1);
  ASSERT_TRUE(ui.alert());
  EXPECT_EQ(ui.alert()->buttonTitles(), std::vector<std::string>{"OK"});
  // Closing the alert calls clickedButtonAtIndex, which makes "alert-ok" the first entry in the
  // log.
  ui.tapAlertButton(0);
  EXPECT_FALSE(ui.alert());
  EXPECT_EQ(form->opened, std::vector<std::string>{"alert-ok"});

  ui.type(form->nameField.get(), "门口");
  EXPECT_TRUE(Keyboard::shared().isVisible());
  ui.tap(form->btnAdd.get());
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_EQ(form->cameras.back(), "门口");
  EXPECT_TRUE(ui.findLabel("门口"));

  // The list is now Door, Garden, 门口, so row 1 is Garden.
  ui.selectRow(form->cameraList.get(), {0, 1});
  EXPECT_EQ(form->opened.back(), "Garden");
  EXPECT_EQ(ui.topController()->title(), "Garden");
  nav->popViewController(true);
  ui.pump();
  EXPECT_EQ(ui.topController(), form.get());

  // The swipe only brings up the delete button. The model changes in confirmDelete, through
  // commitDelete.
  ASSERT_TRUE(ui.swipeDelete(form->cameraList.get(), {0, 0}));
  EXPECT_EQ(form->cameraList->deleteButtonTitle(), "Delete");
  ui.confirmDelete(form->cameraList.get());
  EXPECT_EQ(form->cameras, (std::vector<std::string>{"Garden", "门口"}));
  auto cells = ui.visibleCells(form->cameraList.get());
  ASSERT_EQ(cells.size(), 2u);
  // The cast holds because the form's cellForRow hands out nothing but SampleCells. The row must
  // be on screen, as cellForRow on the table gives null for others.
  EXPECT_EQ(static_cast<SampleCell*>(form->cameraList->cellForRow({0, 0}))->NameLable->text(),
            "Garden");
  EXPECT_FALSE(ui.findLabel("Door"));
}

TEST_F(SampleScreenTest, TabletLoadsTheIpadLayoutWhereOneExists) {
  UiHarness ui;
  // Set before the form loads its view, since the layout is picked by device kind.
  Application::shared().setDeviceKind(DeviceKind::Tablet);
  EXPECT_NE(layoutPath("SampleForm").find("SampleForm_Ipad.layout"), std::string::npos);
  // The cell has no tablet variant here, so the lookup falls back to the plain layout.
  EXPECT_NE(layoutPath("SampleCell").find("SampleCell.layout"), std::string::npos);
  auto form = std::make_shared<SampleForm>();
  ui.show(form);
  EXPECT_EQ(form->btnAdd->currentTitle(), "Add camera");
  EXPECT_EQ(layoutPath("../etc/passwd"), "");
}

// A table of 30 rows in a window of 6: scrolling hands the same cells out again.
struct Numbers : TableViewDataSource {
  int rows = 30;
  // Counts cells built rather than reused; the test bounds it to prove reuse.
  int made = 0;
  int numberOfRows(TableView&, int) override { return rows; }
  TableViewCellPtr cellForRow(TableView& table, IndexPath at) override {
    // No layout is registered for "n", so this gives null while no cell is free and one has to be
    // built.
    auto cell = table.dequeueReusableCell("n");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(CellStyle::Subtitle, "n");
      ++made;
    }
    cell->textLabel()->setText(std::to_string(at.row));
    return cell;
  }
};

TEST(TableTest, ReusesCellsAndChecksDeletes) {
  UiHarness ui;
  // The height holds exactly six rows of 44 points: 264 / 44 = 6.
  TableView table(Rect{0, 0, 320, 264});
  Numbers numbers;
  table.setDataSource(&numbers);
  table.reloadData();
  EXPECT_EQ(table.visibleCells().size(), 6u);
  EXPECT_EQ(table.contentSize().height, 30 * 44);
  EXPECT_EQ(table.cellForRow({0, 10}), nullptr);
  // A finger moving up 440 points scrolls ten rows, which puts row 10 at the top and row 0 out of
  // sight.
  table.drag({0, -44 * 10});
  EXPECT_EQ(table.cellForRow({0, 0}), nullptr);
  ASSERT_NE(table.cellForRow({0, 10}), nullptr);
  EXPECT_EQ(table.cellForRow({0, 10})->textLabel()->text(), "10");
  EXPECT_LE(numbers.made, 8);  // the rows scrolled in took the cells scrolled out
  // Both drags of 1760 points overshoot the range of 1320 - 264 = 1056, so the offset stops at 0
  // and then at 1056.
  table.drag({0, 44 * 40});
  table.drag({0, -44 * 40});
  EXPECT_EQ(table.contentOffset().y, 30 * 44 - 264);
  EXPECT_LE(numbers.made, 8);

  // A delete the data source does not reflect is refused and the table reloads.
  EXPECT_FALSE(table.deleteRows({{0, 29}}, RowAnimation::None));
  // Thirty rows less one should leave 29, but the data source still answers 30.
  EXPECT_TRUE(ui.logLines().back().find("do not match") != std::string::npos);
  // Now the counts agree: 30 less the two rows named is 28.
  numbers.rows = 28;
  EXPECT_TRUE(table.deleteRows({{0, 29}, {0, 28}}, RowAnimation::Fade));
  // The content is 88 points shorter, so the offset is pulled back from 1056 to 968 to keep the
  // last row at the bottom edge.
  EXPECT_EQ(table.contentOffset().y, 28 * 44 - 264);
  EXPECT_EQ(table.cellForRow({0, 27})->textLabel()->text(), "27");
  numbers.rows = 0;
  table.reloadData();
  EXPECT_TRUE(table.visibleCells().empty());
}

// Rows that a finger deletes: the data source drops the row and tells the table.
struct Deletable : Numbers, TableViewDelegate {
  std::vector<int> selected;
  bool commits = true;
  bool commitsDeletes() const override { return commits; }
  // The count drops before the table is told, or deleteRows would refuse the change.
  void commitDelete(TableView& table, IndexPath at) override {
    --rows;
    table.deleteRows({at}, RowAnimation::Fade);
  }
  void didSelectRow(TableView&, IndexPath at) override { selected.push_back(at.row); }
};

struct TableScreen : ViewController {
  // Made with the controller rather than in viewDidLoad, so DeletableTable can set the data source
  // and delegate before the view loads.
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 20, 320, 264});
  void viewDidLoad() override { view()->addSubview(table); }
};

// Thirty deletable rows on the window.
struct DeletableTable {
  // The tests unpack these members by position as ui, screen, rows, so a new or moved member
  // breaks those bindings.
  UiHarness ui;
  std::shared_ptr<TableScreen> screen = std::make_shared<TableScreen>();
  Deletable rows;
  DeletableTable() {
    screen->table->setDataSource(&rows);
    screen->table->setTableDelegate(&rows);
    ui.show(screen);
    screen->table->reloadData();
  }
};

TEST(TableTest, ADragLeftShowsDeleteWhichATapCommitsOrATapElsewhereHides) {
  struct Case {
    const char* name;
    Point from, to;  // in row 2's cell, x as a share of its width
    bool editing;
    bool commits;  // whether the data source deletes rows
    bool shown;
  };
  // In a cell 320 points wide the short drag covers 0.08 x 320 = 25.6 points, too few to show the
  // button, while the full one covers 192. The upward drag leaves the cell: 2.4 x 44 = 105.6
  // points. Equal start and end make a tap.
  const Case cases[] = {
      {"drag left", {0.8, 0.5}, {0.2, 0.5}, false, true, true},
      {"short drag left", {0.8, 0.5}, {0.72, 0.5}, false, true, false},
      {"drag right", {0.2, 0.5}, {0.8, 0.5}, false, true, false},
      {"drag up scrolls", {0.5, 0.9}, {0.5, -1.5}, false, true, false},
      {"tap on the mark while editing", {0.06, 0.5}, {0.06, 0.5}, true, true, true},
      {"drag left where nothing is deleted", {0.8, 0.5}, {0.2, 0.5}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeletableTable t;
    auto& [ui, screen, rows] = t;
    screen->table->setEditing(c.editing, false);
    rows.commits = c.commits;
    TableViewCell* cell = screen->table->cellForRow({0, 2});
    const Rect b = cell->bounds();
    auto at = [&](Point share) {
      return cell->convertToWindow({b.width() * share.x, b.height() * share.y});
    };
    ui.swipe(at(c.from), at(c.to));
    EXPECT_TRUE(rows.selected.empty());
    Button* remove = screen->table->deleteButton();
    EXPECT_EQ(remove != nullptr, c.shown);
    if (!c.shown) continue;
    // At the row's right, over it.
    const Rect button = remove->convertRect(remove->bounds(), cell);
    EXPECT_GT(button.x(), b.width() / 2);
    EXPECT_LT(button.maxX(), b.width());
    EXPECT_TRUE(b.contains(button.center()));
    EXPECT_EQ(remove->title(ControlState::Normal), "Delete");

    // A tap on another row only takes the button away; the next tap selects.
    ui.selectRow(screen->table.get(), {0, 4});
    EXPECT_EQ(screen->table->deleteButton(), nullptr);
    EXPECT_TRUE(rows.selected.empty());
    EXPECT_EQ(rows.rows, 30);

    ASSERT_TRUE(ui.swipeDelete(screen->table.get(), {0, 2}));
    ui.confirmDelete(screen->table.get());
    EXPECT_EQ(rows.rows, 29);
    EXPECT_EQ(screen->table->deleteButton(), nullptr);
    // The data source names a cell by its row number, so a cell asked for afresh would read "2".
    // Reading "3" shows that the old row 3 kept its cell and moved up.
    EXPECT_EQ(screen->table->cellForRow({0, 2})->textLabel()->text(), "3");  // moved up
  }
}

// The harness drags a table to bring a row on screen before touching it.
TEST(TableTest, RowsOffScreenAreDraggedIntoViewBeforeATouch) {
  DeletableTable t;
  auto& [ui, screen, rows] = t;
  // The order forces drags both ways and takes in the last and the first row.
  for (int row : {25, 3, 29, 0}) {
    ui.selectRow(screen->table.get(), {0, row});
    ASSERT_FALSE(rows.selected.empty());
    EXPECT_EQ(rows.selected.back(), row);
  }
}

}  // namespace
}  // namespace orvella
