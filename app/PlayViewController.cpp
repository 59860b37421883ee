#include "app/PlayViewController.h"

#include "app/OrvellaAppDelegate.h"
#include "app/PlayViewResultProtocol.h"
#include "platform/foundation/Log.h"

namespace {

class PlayViewStandIn : public PlayViewController {
 public:
  using PlayViewController::PlayViewController;

  void viewDidLoad() override {
    orvella::log("PlayViewController stand-in opened for %s", strDID.c_str());
  }
  void StopPlay(int /*bForce*/) override {
    if (playViewResultDelegate)
      playViewResultDelegate->playViewExitResultImg(nullptr, m_isP2P ? strDID : m_strIp);
    if (OrvellaAppDelegate* app = OrvellaAppDelegate::shared()) app->switchBack();
  }
};

}  // namespace

std::shared_ptr<PlayViewController> makePlayViewController(const std::string& /*layoutName*/) {
  // The live view's layouts do not exist yet: the stand-in has a plain view.
  return std::make_shared<PlayViewStandIn>();
}
