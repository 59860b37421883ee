#pragma once

#include "platform/ui/ViewController.h"

// The about tab: for now its title and tab item.
class AboutViewController : public orvella::ViewController {
 public:
  AboutViewController();
};
