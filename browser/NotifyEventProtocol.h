#pragma once

// Told by the camera list and the live view that the snapshot or recording index changed.
class NotifyEventProtocol {
 public:
  virtual ~NotifyEventProtocol() = default;
  virtual void NotifyReloadData() {}
};
