#pragma once

#include <string>
#include <utility>

#include "platform/foundation/Image.h"
#include "store/ListPosition.h"

// One recording of a recording list.
class RecordBean {
 public:
  const std::string& path() const { return m_path; }  // the bare file name
  void setPath(std::string path) { m_path = std::move(path); }
  const std::string& size() const { return m_size; }  // the file size as shown
  void setSize(std::string size) { m_size = std::move(size); }
  const orvella::ImagePtr& img() const { return m_img; }  // first-frame thumbnail
  void setImg(orvella::ImagePtr img) { m_img = std::move(img); }
  const orvella::ListPosition& indexpath() const { return m_indexpath; }  // the row showing it
  void setIndexpath(orvella::ListPosition indexpath) { m_indexpath = indexpath; }
  int number() const { return m_number; }  // its tile within that row, from 1
  void setNumber(int number) { m_number = number; }
  bool isLoaded() const { return m_isLoaded; }  // a thumbnail was attempted
  void setIsLoaded(bool isLoaded) { m_isLoaded = isLoaded; }

 private:
  std::string m_path;
  std::string m_size;
  orvella::ImagePtr m_img;
  orvella::ListPosition m_indexpath;
  int m_number = 0;
  bool m_isLoaded = false;
};
