/*
 * Declares a portrait splash controller whose two views come from the layout named at
 * construction.
 */
#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The splash screen shown while the network is detected at launch.
class StartViewController : public orvella::ViewController {
 public:
  explicit StartViewController(const std::string& layoutName) : ViewController(layoutName) {}

  std::shared_ptr<orvella::Label> versionLabel;
  std::shared_ptr<orvella::ImageView> imgView;

  // Both fields must be filled through this table before viewDidLoad runs, because it dereferences
  // them without a null check.
  orvella::OutletTable outlets() override {
    return {orvella::outlet("versionLabel", versionLabel), orvella::outlet("imgView", imgView)};
  }
  void viewDidLoad() override;
  unsigned supportedOrientations() const override { return orvella::kPortrait; }
};
