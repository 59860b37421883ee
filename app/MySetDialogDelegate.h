#pragma once

// Hears the taps on a MySetDialog: the button's tag and the dialog's type number.
class MySetDialogDelegate {
 public:
  virtual ~MySetDialogDelegate() = default;
  virtual void mySetDialogOnClick(int /*tag*/, int /*type*/) {}
};
