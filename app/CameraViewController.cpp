#include "app/CameraViewController.h"

#include <chrono>

#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "store/CameraListMgt.h"

namespace {

// Sleeps in small steps so that the list's destruction need not wait out a whole pause.
bool pauseUnlessStopped(const std::atomic<bool>& stop, std::chrono::milliseconds total) {
  const auto step = std::chrono::milliseconds(20);
  for (auto waited = std::chrono::milliseconds(0); waited < total; waited += step) {
    if (stop) return false;
    std::this_thread::sleep_for(step);
  }
  return !stop;
}

}  // namespace

CameraViewController::CameraViewController() {
  setTitle(orvella::localized("IPCamera"));
  tabBarItem() = {title(), "ipc30.png"};
}

CameraViewController::~CameraViewController() {
  joinStarter();
  // Destroying the manager stops and deletes every session.
  m_pPPPPChannelMgt.reset();
}

void CameraViewController::viewDidLoad() {
  if (m_isP2P) StartPPPPThread();
}

void CameraViewController::setPPPPPChannelMgt(std::unique_ptr<CPPPPChannelManagement> manager) {
  joinStarter();
  m_pPPPPChannelMgt = std::move(manager);
}

void CameraViewController::joinStarter() {
  m_stopStarting = true;
  if (m_starter.joinable()) m_starter.join();
  m_stopStarting = false;
}

void CameraViewController::StartPPPPThread() {
  orvella::log("StartPPPPThread");
  if (!m_pPPPPChannelMgt || !m_pCameraListMgt) return;
  // A start still running is ended first: one starter at a time, joined before the list dies.
  joinStarter();
  m_starter = std::thread([this] { StartPPPP(); });
}

void CameraViewController::StartPPPP() {
  using namespace std::chrono_literals;
  if (!pauseUnlessStopped(m_stopStarting, 1000ms)) return;
  const int count = m_pCameraListMgt->GetCount();
  for (int i = 0; i < count; ++i) {
    CameraEntryPtr entry = m_pCameraListMgt->GetCameraAtIndex(i);
    if (!entry || entry->did.empty()) continue;
    m_pPPPPChannelMgt->Stop(entry->did.c_str());
    if (!pauseUnlessStopped(m_stopStarting, 100ms)) return;
    m_pPPPPChannelMgt->Start(entry->did.c_str(), entry->user.c_str(), entry->pwd.c_str());
  }
}

void CameraViewController::StopPPPP() {
  joinStarter();
  if (!m_pPPPPChannelMgt || !m_pCameraListMgt) return;
  const int count = m_pCameraListMgt->GetCount();
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CameraEntryPtr entry = m_pCameraListMgt->GetCameraAtIndex(i);
    if (entry && !entry->did.empty()) m_pPPPPChannelMgt->Stop(entry->did.c_str());
  }
}
