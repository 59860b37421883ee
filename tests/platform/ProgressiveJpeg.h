#pragma once

#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvella::test {

// The longest legal progression: every coefficient of every component in a band of its own,
// refined one bit at a time from the coarsest step (2,090 scans for three components). Each scan
// covers the whole picture, so the decoding work grows with scans times blocks while a flat
// picture keeps the file small.
inline std::vector<jpeg_scan_info> longestProgression(int components) {
  constexpr int kCoarsest = 10;  // the largest point transform libjpeg writes for 8-bit samples
  std::vector<jpeg_scan_info> scans;
  jpeg_scan_info dc{};
  dc.comps_in_scan = components;
  for (int c = 0; c < components; ++c) dc.component_index[c] = c;
  for (int al = kCoarsest; al >= 0; --al) {
    dc.Ah = al == kCoarsest ? 0 : al + 1;
    dc.Al = al;
    scans.push_back(dc);
  }
  for (int c = 0; c < components; ++c) {
    for (int k = 1; k < DCTSIZE2; ++k) {
      for (int al = kCoarsest; al >= 0; --al) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        ac.Ss = ac.Se = k;
        ac.Ah = al == kCoarsest ? 0 : al + 1;
        ac.Al = al;
        scans.push_back(ac);
      }
    }
  }
  return scans;
}

// A mid-grey progressive JPEG of the given size, in colour (3 components) or grey (1), made with
// libjpeg with the given scan script, or with libjpeg's usual ten-scan one when scans is empty.
inline std::string progressiveJpeg(int width, int height, int components,
                                   const std::vector<jpeg_scan_info>& scans) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (scans.empty()) {
    jpeg_simple_progression(&cinfo);
  } else {
    for (int c = 0; c < cinfo.num_components; ++c)
      cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * components, 128);
  JSAMPROW rows[1] = {row.data()};
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(out), size);
  free(out);
  return bytes;
}

}  // namespace orvella::test
