// The SD card of a simulated camera: dated recordings of a real H.264 stream.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "sim/SimCamera.h"

namespace orvella {

// count recordings sharing the access units of the Annex-B stream h264, perDay a day from the
// day of firstDay (UTC) on, starting at 08:00 and five minutes apart, each named by its start
// time and length as "yyyyMMddHHmmss_SSS.h264".
std::vector<SdCardFile> makeSdCard(const std::string& h264, int count, int perDay, time_t firstDay);

}  // namespace orvella
