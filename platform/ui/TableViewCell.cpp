/*
 * Builds a table row's tree of views and keeps it placed. A content view covers the cell and holds
 * the image view and labels, while accessories and background are direct subviews of the cell. A
 * change of frame, accessory type or accessory view ends in placeAccessory, which works from the
 * current frame. The layout table adds the reuse identifier and selection style to what a plain
 * View takes.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/LayoutAttributes.h"

namespace orvella {

TableViewCell::TableViewCell() : TableViewCell(CellStyle::Default, "") {}

TableViewCell::TableViewCell(CellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::white());
  m_content = std::make_shared<View>(bounds());
  // With both sizes flexible and no flexible margins, the content view takes the whole change: a
  // cell going from 320 to 480 wide widens it by 160.
  m_content->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
  m_content->setUserInteractionEnabled(true);
  addSubview(m_content);
  m_imageView = std::make_shared<ImageView>(Rect{10, 0, 0, 0});
  m_textLabel = std::make_shared<Label>(Rect{10, 0, 300, 44});
  m_textLabel->setFont(Font::boldSystem(18));
  m_content->addSubview(m_imageView);
  m_content->addSubview(m_textLabel);
  // With the Default style m_detailLabel stays null. Here the text label shrinks to y 2 to 24, so
  // that the detail fits below it from 24 to 42.
  if (style == CellStyle::Subtitle || style == CellStyle::Value1 || style == CellStyle::Value2) {
    m_textLabel->setFrame({10, 2, 300, 22});
    m_detailLabel = std::make_shared<Label>(Rect{10, 24, 300, 18});
    m_detailLabel->setFont(Font::system(14));
    m_detailLabel->setTextColor(Color::grey());
    m_content->addSubview(m_detailLabel);
  }
}

void TableViewCell::setFrame(const Rect& frame) {
  View::setFrame(frame);
  placeAccessory();
}

// DetailDisclosureButton alone gets a view here; the other types are just recorded. Setting it
// again keeps the existing button.
void TableViewCell::setAccessoryType(CellAccessory accessory) {
  m_accessory = accessory;
  if (accessory == CellAccessory::DetailDisclosureButton && !m_accessoryButton) {
    m_accessoryButton = std::make_shared<Button>();
    m_accessoryButton->setFrame({0, 0, 29, 31});
    addSubview(m_accessoryButton);
  } else if (accessory != CellAccessory::DetailDisclosureButton && m_accessoryButton) {
    m_accessoryButton->removeFromSuperview();
    m_accessoryButton.reset();
  }
  placeAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (m_accessoryView) m_accessoryView->removeFromSuperview();
  m_accessoryView = std::move(view);
  if (m_accessoryView) addSubview(m_accessoryView);
  placeAccessory();
}

// Keeps each accessory's own size, 10 from the right edge and centred in height: the 29 by 31
// button in a 320 by 44 cell lands at x 281, y 6.5.
void TableViewCell::placeAccessory() {
  for (View* v : {m_accessoryView.get(), static_cast<View*>(m_accessoryButton.get())}) {
    if (!v) continue;
    Rect f = v->frame();
    v->setFrame({frame().width() - f.width() - 10, (frame().height() - f.height()) / 2, f.width(),
                 f.height()});
  }
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (m_background) m_background->removeFromSuperview();
  m_background = std::move(view);
  if (m_background) {
    m_background->setFrame(bounds());
    // Index 0 puts it behind the content view and the accessories.
    insertSubview(m_background, 0);
  }
}

const AttributeTable& TableViewCell::layoutAttributes() const {
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {
          {"reuse", textAttribute<TableViewCell>(
                        [](TableViewCell& c, const std::string& id) { c.m_reuseIdentifier = id; })},
          {"selection",
           choiceAttribute<TableViewCell, CellSelectionStyle>(
               {{"none", CellSelectionStyle::None},
                {"blue", CellSelectionStyle::Blue},
                {"gray", CellSelectionStyle::Gray}},
               "selection takes none, blue or gray",
               [](TableViewCell& c, CellSelectionStyle style) { c.m_selectionStyle = style; })},
      });
  return table;
}

}  // namespace orvella
