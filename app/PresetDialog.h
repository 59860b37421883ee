#pragma once

#include <memory>

#include "app/PresetDialogDelegate.h"
#include "platform/ui/Button.h"

// The preset pad: a call/set mode switch (tags 101 and 102) over a square grid of buttons numbered
// 1 to n x n row by row.
class PresetDialog : public orvella::View {
 public:
  static constexpr int kCallTag = 101;
  static constexpr int kSetTag = 102;

  PresetDialog(const orvella::Rect& frame, int num);

  PresetDialogDelegate* diaDelegate() const { return m_diaDelegate; }
  void setDiaDelegate(PresetDialogDelegate* delegate) { m_diaDelegate = delegate; }
  orvella::Button& btnCall() const { return *m_btnCall; }
  orvella::Button& btnSet() const { return *m_btnSet; }

 private:
  void onClick(orvella::Button& button);

  PresetDialogDelegate* m_diaDelegate = nullptr;
  std::shared_ptr<orvella::Button> m_btnCall;
  std::shared_ptr<orvella::Button> m_btnSet;
};
