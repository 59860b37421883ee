#pragma once

// Hears the taps on a MyPlayToolbar: the bar's type number and the button's tag.
class MyPlayToolbarDelegate {
 public:
  virtual ~MyPlayToolbarDelegate() = default;
  virtual void playToolbarClick(int /*type*/, int /*index*/) {}
};
