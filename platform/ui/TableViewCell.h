#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace orvella {

enum class CellStyle { Default, Value1, Value2, Subtitle };
enum class CellAccessory { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class CellSelectionStyle { None, Blue, Gray };

// One row of a table. The built-in text, detail and image views exist as the style has them; cells
// from a layout carry their own outlets instead. A detail-disclosure accessory is a real button
// that reports to the table.
class TableViewCell : public View {
 public:
  TableViewCell(CellStyle style, std::string reuseIdentifier);
  TableViewCell();

  CellStyle style() const { return m_style; }
  const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
  void setReuseIdentifier(const std::string& identifier) { m_reuseIdentifier = identifier; }

  Label* textLabel() const { return m_textLabel.get(); }
  Label* detailTextLabel() const { return m_detailLabel.get(); }
  ImageView* imageView() const { return m_imageView.get(); }
  View* contentView() const { return m_content.get(); }

  CellAccessory accessoryType() const { return m_accessory; }
  void setAccessoryType(CellAccessory accessory);
  const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
  void setAccessoryView(std::shared_ptr<View> view);
  // The button of a detail-disclosure accessory.
  Button* accessoryButton() const { return m_accessoryButton.get(); }
  CellSelectionStyle selectionStyle() const { return m_selectionStyle; }
  void setSelectionStyle(CellSelectionStyle style) { m_selectionStyle = style; }
  const std::shared_ptr<View>& backgroundView() const { return m_background; }
  void setBackgroundView(std::shared_ptr<View> view);
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected, bool /*animated*/ = false) { m_selected = selected; }
  // The delete button shows (a swipe or the editing control asked for it).
  bool isShowingDeleteConfirmation() const { return m_deleteShown; }

  // Called before the cell is handed out again by dequeue.
  virtual void prepareForReuse() { m_selected = false; }

  void setFrame(const Rect& frame) override;
  const AttributeTable& layoutAttributes() const override;

 private:
  friend class TableView;
  void placeAccessory();
  CellStyle m_style;
  std::string m_reuseIdentifier;
  std::shared_ptr<View> m_content;
  std::shared_ptr<Label> m_textLabel, m_detailLabel;
  std::shared_ptr<ImageView> m_imageView;
  CellAccessory m_accessory = CellAccessory::None;
  std::shared_ptr<View> m_accessoryView;
  std::shared_ptr<Button> m_accessoryButton;
  std::shared_ptr<View> m_background;
  CellSelectionStyle m_selectionStyle = CellSelectionStyle::Blue;
  bool m_selected = false;
  bool m_deleteShown = false;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace orvella
