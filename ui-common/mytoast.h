#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Image.h"
#include "platform/ui/View.h"

// A rounded dark box near the bottom of the key window holding a short text (or a picture): it
// fades in over 0.2 s, stays 1.0 s, fades out over 0.8 s and removes itself. Nothing keeps a
// reference to it but the window; several may show at once, one over the other.
class mytoast : public orvella::View {
 public:
  static void showWithText(const std::string& text);
  static void showWithImage(const orvella::ImagePtr& image);

  // The text shown, empty for a picture toast (tests and screens read toasts back by it).
  std::string text() const;

 private:
  using View::View;
  static std::shared_ptr<mytoast> createWithText(const std::string& text);
  static std::shared_ptr<mytoast> createWithImage(const orvella::ImagePtr& image);
  static void present(std::shared_ptr<mytoast> toast);
  void show();
  void hide();
  void hideThread();
};
