/*
 * Fills a camera's row from its store entry. The outlets have to be bound from the layout before
 * showCamera runs, because it uses them unchecked.
 */
#include "app/CameraListCell.h"

#include <mutex>

#include "core/PPPPStatusKey.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Layout.h"

orvella::OutletTable CameraListCell::outlets() {
  return {orvella::outlet("imageCamera", imageCamera), orvella::outlet("NameLable", NameLable),
          orvella::outlet("PPPPIDLable", PPPPIDLable),
          orvella::outlet("PPPPStatusLable", PPPPStatusLable)};
}

void CameraListCell::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    orvella::registerViewClass("CameraListCell", [] { return std::make_shared<CameraListCell>(); });
  });
}

void CameraListCell::showCamera(const CameraEntry& entry, bool isP2P) {
  // Both branches set a picture, so a reused cell does not keep the thumbnail of the camera it
  // showed before.
  if (entry.img)
    imageCamera->setImage(entry.img);
  else
    imageCamera->setImageNamed("back.png");
  NameLable->setText(entry.name);
  PPPPIDLable->setText(isP2P ? entry.did : entry.ipaddr);
  // The status is turned into a string-table key and then localised.
  PPPPStatusLable->setText(isP2P ? orvella::localized(PPPPStatusKey(entry.ppppstatus)) : "DDNS");
}
