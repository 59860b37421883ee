#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A short message in a dark rounded box, centred in the toast's frame; gone after two seconds.
class DunmoToast : public orvella::View {
 public:
  static constexpr double kSeconds = 2.0;

  explicit DunmoToast(const orvella::Rect& frame);
  ~DunmoToast() override;
  void showWithText(const std::string& text);
  orvella::Label* messageLabel() const { return label.get(); }

 private:
  std::shared_ptr<orvella::Label> label;
  orvella::Rect mainScreen;
};
