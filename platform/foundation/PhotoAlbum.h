#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Image.h"

namespace orvella {

// The device's photo album: an "Orvella" folder in the user's pictures folder (XDG_PICTURES_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Pictures), one JPEG per saved picture.
std::string photoAlbumPath();

// Saves image as the album's next "IMG_nnnn.jpg", one above the highest number there; completion
// (when given) hears whether it was written, on the caller's thread.
void saveImageToPhotoAlbum(const Image& image, const std::function<void(bool)>& completion = {});

}  // namespace orvella
