#pragma once

// Starting and stopping the process's camera sessions by device ID: what the application shell
// asks of the channel manager. Results as the manager's: 1 done, 0 not.
class CameraSessions {
 public:
  virtual ~CameraSessions() = default;
  virtual int Start(const char* did, const char* user, const char* pwd) = 0;
  virtual int Stop(const char* did) = 0;
};
