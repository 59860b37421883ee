#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/MySetDialogDelegate.h"
#include "platform/ui/Button.h"

// A column of equal buttons with 5-point margins that slides in from an edge: the live view's
// small option dialogs and the camera list's menu.
class MySetDialog : public orvella::View {
 public:
  MySetDialog(const orvella::Rect& frame, int btnNumber);

  int mType() const { return m_mType; }
  void setMType(int type) { m_mType = type; }
  MySetDialogDelegate* diaDelegate() const { return m_diaDelegate; }
  void setDiaDelegate(MySetDialogDelegate* delegate) { m_diaDelegate = delegate; }
  const std::vector<std::shared_ptr<orvella::Button>>& btnArr() const { return m_btnArr; }

  // Per-index setters; an index outside the dialog changes nothing.
  void setBtnImag(const std::string& image, int index);
  void setBtnTitle(const std::string& title, int index);
  void setBtnBackgroundColor(const orvella::Color& color, int index);
  void setBtnSelected(bool selected, int index);

 private:
  void onClick(orvella::Button& button);

  std::vector<std::shared_ptr<orvella::Button>> m_btnArr;
  MySetDialogDelegate* m_diaDelegate = nullptr;
  int m_mType = 0;
};
