#pragma once

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace orvella {

enum class ControlEvent {
  TouchDown,
  TouchUpInside,
  TouchUpOutside,
  ValueChanged,
  EditingDidBegin,
  EditingChanged,
  EditingDidEnd
};

// Per-state values are looked up in this order of preference: the exact state, then normal.
enum class ControlState { Normal, Highlighted, Selected, Disabled };

// A view that turns touches into events: touch-down on press, touch-up-inside on a release over
// it, touch-up-outside otherwise. Disabled controls swallow touches and send nothing.
class Control : public View {
 public:
  using View::View;
  using Handler = std::function<void(Control&)>;

  void addAction(ControlEvent event, Handler handler);
  void removeActions(ControlEvent event);
  void sendActions(ControlEvent event);
  bool hasActions(ControlEvent event) const;

  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected) { m_selected = selected; }
  bool isHighlighted() const { return m_highlighted; }
  ControlState state() const;

  void touchesBegan(const TouchSet& touches) override;
  void touchesMoved(const TouchSet& touches) override;
  void touchesEnded(const TouchSet& touches) override;
  void touchesCancelled(const TouchSet& touches) override;

  const AttributeTable& layoutAttributes() const override;

 protected:
  // A completed tap (released inside), before touch-up-inside is sent.
  virtual void tapped(const Touch&) {}

 private:
  bool m_enabled = true;
  bool m_selected = false;
  bool m_highlighted = false;
  std::vector<std::pair<ControlEvent, Handler>> m_handlers;
};

}  // namespace orvella
