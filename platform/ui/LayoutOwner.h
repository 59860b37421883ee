#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace orvella {

class View;
class Control;

// Binds a layout's "outlet=name" to a member; false when the object is of the wrong kind.
using OutletBinder = std::function<bool(const std::shared_ptr<View>&)>;
using OutletTable = std::map<std::string, OutletBinder>;
// "action=event:selector" calls the owner's entry for selector.
using ActionTable = std::map<std::string, std::function<void(Control&)>>;

// Whatever a layout's outlets and actions bind to: a screen, or a cell that is its layout's first
// object. Each class lists its own, so a layout naming an unknown outlet is reported.
class LayoutOwner {
 public:
  virtual ~LayoutOwner() = default;
  virtual OutletTable outlets() { return {}; }
  virtual ActionTable actions() { return {}; }
};

template <typename T>
std::pair<const std::string, OutletBinder> outlet(const std::string& name,
                                                  std::shared_ptr<T>& member) {
  return {name, [&member](const std::shared_ptr<View>& view) {
            member = std::dynamic_pointer_cast<T>(view);
            return member != nullptr;
          }};
}

}  // namespace orvella
