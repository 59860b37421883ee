#pragma once

#include <string>

// The name of a new picture or recording in a camera's folder: "<key>_<time><extension>", the
// time as "yyyy-MM-dd_HH:mm:ss". A second capture within the same second would replace the
// first, so it becomes "<key>_<n>_<time><extension>" with the first n from 2 not yet taken; the
// name still ends in the time of day, which the snapshot and recording lists show. Empty when
// no free name is found.
std::string captureFileName(const std::string& folder, const std::string& key,
                            const std::string& time, const std::string& extension);
