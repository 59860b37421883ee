// Feeds arbitrary text to the layout reader, with and without an owner to bind to.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layout.h"

namespace {
struct Owner : orvella::LayoutOwner {
  std::shared_ptr<orvella::Label> label;
  std::shared_ptr<orvella::Button> button;
  orvella::OutletTable outlets() override {
    return {orvella::outlet("label", label), orvella::outlet("btn", button)};
  }
  orvella::ActionTable actions() override {
    return {{"x:", [](orvella::Control&) {}}};
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Owner owner;
  orvella::parseLayout(text, "fuzz.layout", &owner);
  orvella::parseLayout(text, "fuzz.layout", nullptr);
  return 0;
}
