// Simulated cameras in a child process of their own, so that their cost stays out of a
// benchmark's CPU and memory figures. The child ends when this object goes or the parent exits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "sim/CamSim.h"
#include "sim/SimHttpCamera.h"

class CameraProcess {
 public:
  using Clock = std::chrono::steady_clock;  // the same clock in both processes

  // The HTTP cameras run beside the simulator; give them fixed ports to reach them.
  explicit CameraProcess(const orvella::SimConfig& config,
                         const std::vector<orvella::HttpCameraConfig>& httpCameras = {});
  ~CameraProcess();
  CameraProcess(const CameraProcess&) = delete;
  CameraProcess& operator=(const CameraProcess&) = delete;

  bool ok() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }
  // When each camera, in the configuration's order, handed each live frame to its device so far;
  // empty lists when the child does not answer.
  std::vector<std::vector<Clock::time_point>> liveSendTimes();

 private:
  [[noreturn]] static void serve(int socket, const orvella::SimConfig& config,
                                 const std::vector<orvella::HttpCameraConfig>& httpCameras);

  pid_t m_pid = -1;
  int m_socket = -1;
  size_t m_cameras = 0;
  std::string m_error;
};
