#pragma once

// Why an HTTP live-stream source stopped receiving (argument of NotifyMessage).
enum MEDIA_SOURCE_MESSAGE {
  MEDIA_SOURCE_CONNECT_FAILED = 0,  // the TCP connection to the camera failed
  MEDIA_SOURCE_RESOLVE_FAILED = 1,  // the host did not resolve, or no socket could be made
  MEDIA_SOURCE_SEND_FAILED = 2,     // the live-stream request could not be sent
  MEDIA_SOURCE_RECEIVE_FAILED = 3,  // a receive error or an invalid frame head while running
};

// Trouble reports of a live-stream source; called on its receive thread.
class NotifyMessageProtocol {
 public:
  virtual ~NotifyMessageProtocol() = default;
  virtual void NotifyMessage(int code) = 0;
};
