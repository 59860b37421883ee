#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Image.h"

namespace orvella {

// The device's photo album: a folder beside the documents, homePath()/PhotoAlbum, one JPEG per
// saved picture.
std::string photoAlbumPath();

// Saves image as the album's next "IMG_nnnn.jpg"; completion (when given) hears whether it was
// written, on the caller's thread.
void saveImageToPhotoAlbum(const Image& image, const std::function<void(bool)>& completion = {});

}  // namespace orvella
