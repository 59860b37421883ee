#pragma once

// Hears the taps on a PresetDialog: 101 call mode, 102 set mode, 1 and up a preset number.
class PresetDialogDelegate {
 public:
  virtual ~PresetDialogDelegate() = default;
  virtual void presetDialogOnClick(int /*tag*/) {}
};
