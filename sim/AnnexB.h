// Cutting an H.264 Annex-B stream into the access units a camera sends one per frame.
#pragma once

#include <string>
#include <vector>

namespace orvella {

// Splits an Annex-B stream into access units, each with its start codes.
std::vector<std::string> splitAccessUnits(const std::string& annexB);

// Whether an access unit holds an IDR slice (sent as an I-frame).
bool isKeyFrame(const std::string& accessUnit);

}  // namespace orvella
