#pragma once

// Hears the taps on a MyVerticalScrollToolBar: the bar's type number and the button's tag.
class MyVerticalScrollToolBarDelegate {
 public:
  virtual ~MyVerticalScrollToolBarDelegate() = default;
  virtual void VerScrollBarClick(int /*type*/, int /*index*/) {}
};
