/*
 * Builds the preset pad and routes its taps. The constructor lays out the two mode buttons and the
 * grid, giving them one shared handler; onClick keeps the mode pair exclusive, then passes the tag
 * on. The delegate gets a bare number, so it must track the mode from earlier taps or read the
 * buttons.
 */
#include "app/PresetDialog.h"

#include <string>

#include "app/DialogButton.h"
#include "platform/foundation/StringTable.h"

using namespace orvella;

namespace {
constexpr int kMargin = 5;
constexpr int kModeHeight = 40;
}  // namespace

PresetDialog::PresetDialog(const Rect& frame, int num) : View(frame) {
  int width = static_cast<int>(frame.width());
  int height = static_cast<int>(frame.height());
  auto click = [this](Button& b) { onClick(b); };
  Color look = greyColor(0.8, 0.8);
  int half = width / 2;
  m_btnCall = makeDialogButton(Rect(0, 0, half, kModeHeight), kCallTag, look, kWhenSelected, click);
  m_btnCall->setSelected(true);
  m_btnCall->setTitle(localized("preset_call"));
  m_btnSet =
      makeDialogButton(Rect(half, 0, half, kModeHeight), kSetTag, look, kWhenSelected, click);
  m_btnSet->setTitle(localized("preset_set"));
  addSubview(m_btnCall);
  addSubview(m_btnSet);
  // Leaves only the mode switch, and keeps zero out of the divisions below.
  if (num <= 0) return;
  // Margins surround every cell: num 3 in 320 x 240 gives cells of 100 x 60.
  int cellHeight = (height - kMargin * num - kModeHeight - kMargin) / num;
  int cellWidth = (width - kMargin * num - kMargin) / num;
  for (int row = 0; row < num; ++row) {
    for (int column = 0; column < num; ++column) {
      // With num 3, row 1, column 2 is tag 6. Up to num 10 the tags stay below kCallTag.
      int tag = row * num + column + 1;
      Rect place(kMargin + column * (cellWidth + kMargin),
                 kModeHeight + kMargin + row * (cellHeight + kMargin), cellWidth, cellHeight);
      auto button = makeDialogButton(place, tag, look, kWhenPressed, click);
      button->setTitle(std::to_string(tag));
      addSubview(button);
    }
  }
}

void PresetDialog::onClick(Button& button) {
  if (button.tag() == kCallTag || button.tag() == kSetTag) {
    m_btnCall->setSelected(button.tag() == kCallTag);
    m_btnSet->setSelected(button.tag() == kSetTag);
  }
  if (m_diaDelegate) m_diaDelegate->presetDialogOnClick(button.tag());
}
