#pragma once

#include <string>

// How a drop-list picker hands the chosen row to the screen that opened it: the row's text, its
// value, the list's kind and the list's two extra values.
class DropListProtocol {
 public:
  virtual ~DropListProtocol() = default;
  virtual void DropListResult(const std::string& text, int nID, int nType, int param1,
                              int param2) = 0;
};
