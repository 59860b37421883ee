#pragma once

// Told which segment of a MySegmentControl was tapped.
class MySegmentControlDelegate {
 public:
  virtual ~MySegmentControlDelegate() = default;
  virtual void segmentSelectedIndex(int index) = 0;
};
