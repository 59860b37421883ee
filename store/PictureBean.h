#pragma once

#include <string>
#include <utility>

#include "platform/foundation/Image.h"
#include "store/ListPosition.h"

// One snapshot of a thumbnail list.
class PictureBean {
 public:
  const std::string& path() const { return m_path; }  // the bare file name
  void setPath(std::string path) { m_path = std::move(path); }
  const orvella::ImagePtr& img() const { return m_img; }  // the thumbnail
  void setImg(orvella::ImagePtr img) { m_img = std::move(img); }
  const orvella::ListPosition& indexpath() const { return m_indexpath; }  // the row showing it
  void setIndexpath(orvella::ListPosition indexpath) { m_indexpath = indexpath; }
  int number() const { return m_number; }  // its place within that row
  void setNumber(int number) { m_number = number; }
  bool isLoaded() const { return m_isLoaded; }  // the thumbnail was loaded
  void setIsLoaded(bool isLoaded) { m_isLoaded = isLoaded; }

 private:
  std::string m_path;
  orvella::ImagePtr m_img;
  orvella::ListPosition m_indexpath;
  int m_number = 0;
  bool m_isLoaded = false;
};
