/*
 * Finds the start codes of an H.264 byte stream and cuts the stream into one string per picture.
 * Both public functions work on the NAL list of findNals(). The stream is copied through
 * unchanged, so joining the units gives the input again.
 */
#include "sim/AnnexB.h"

namespace orvella {

namespace {

struct Nal {
  size_t start;   // first byte of its start code
  size_t header;  // the NAL header byte
};

std::vector<Nal> findNals(const std::string& s) {
  std::vector<Nal> nals;
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      // A zero before the three-byte code belongs to it: in 00 00 00 01 65 the start is 0 and the
      // header 4.
      const size_t start = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
      nals.push_back({start, i + 3});
      i += 2;
    }
  }
  return nals;
}

}  // namespace

std::vector<std::string> splitAccessUnits(const std::string& annexB) {
  std::vector<std::string> units;
  const std::vector<Nal> nals = findNals(annexB);
  size_t unitStart = 0;
  bool sawPicture = false;
  for (const Nal& nal : nals) {
    // A start code at the very end has no header byte; its bytes stay in the last unit.
    if (nal.header >= annexB.size()) {
      break;
    }
    const int type = annexB[nal.header] & 0x1F;
    const bool slice = type == 1 || type == 5;
    // first_mb_in_slice is 0 exactly when its Exp-Golomb code is the single bit 1.
    const bool firstSlice =
        slice && nal.header + 1 < annexB.size() && (annexB[nal.header + 1] & 0x80) != 0;
    // Types 6 to 9 (SEI, SPS, PPS, delimiter) precede a picture, so they open a unit once a slice
    // has been seen. SPS, PPS, IDR, P is cut into two units, before the P.
    const bool opensUnit = (type >= 6 && type <= 9) || firstSlice;
    if (sawPicture && opensUnit) {
      units.push_back(annexB.substr(unitStart, nal.start - unitStart));
      unitStart = nal.start;
      sawPicture = false;
    }
    sawPicture = sawPicture || slice;
  }
  if (unitStart < annexB.size()) {
    units.push_back(annexB.substr(unitStart));
  }
  return units;
}

bool isKeyFrame(const std::string& accessUnit) {
  for (const Nal& nal : findNals(accessUnit)) {
    if (nal.header < accessUnit.size() && (accessUnit[nal.header] & 0x1F) == 5) return true;
  }
  return false;
}

}  // namespace orvella
