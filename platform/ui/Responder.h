#pragma once

#include "platform/ui/Touch.h"

namespace orvella {

// A receiver of touches and keys. What a responder does not handle goes to its next responder: a
// view's controller, then its superview.
class Responder {
 public:
  virtual ~Responder();
  virtual Responder* nextResponder() const { return nullptr; }

  virtual void touchesBegan(const TouchSet& touches);
  virtual void touchesMoved(const TouchSet& touches);
  virtual void touchesEnded(const TouchSet& touches);
  virtual void touchesCancelled(const TouchSet& touches);

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  bool isFirstResponder() const { return current() == this; }

  // The responder that keys go to, or nullptr.
  static Responder* current();

 protected:
  static void setCurrent(Responder* responder);
};

}  // namespace orvella
