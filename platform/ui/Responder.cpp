/*
 * Hands touches along the chain of next responders until one overrides the method or the chain
 * ends, and keeps the single first responder shared by the whole program.
 */
#include "platform/ui/Responder.h"

namespace orvella {

namespace {
Responder* g_first = nullptr;
}

Responder::~Responder() {
  // Keeps current() from returning a destroyed object.
  if (g_first == this) g_first = nullptr;
}

void Responder::touchesBegan(const TouchSet& t) {
  if (Responder* next = nextResponder()) next->touchesBegan(t);
}
void Responder::touchesMoved(const TouchSet& t) {
  if (Responder* next = nextResponder()) next->touchesMoved(t);
}
void Responder::touchesEnded(const TouchSet& t) {
  if (Responder* next = nextResponder()) next->touchesEnded(t);
}
void Responder::touchesCancelled(const TouchSet& t) {
  if (Responder* next = nextResponder()) next->touchesCancelled(t);
}

bool Responder::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  // The present holder must agree to resign first; if it refuses, it stays current.
  if (g_first && g_first != this && !g_first->resignFirstResponder()) return false;
  g_first = this;
  return true;
}

bool Responder::resignFirstResponder() {
  if (g_first == this) g_first = nullptr;
  return true;
}

Responder* Responder::current() { return g_first; }
void Responder::setCurrent(Responder* responder) { g_first = responder; }

}  // namespace orvella
