#pragma once

class PicPathManagement;
class RecPathManagement;

// Puts right at start-up what a sudden end (the process killed, the power gone) left in the
// camera folders, so that every picture and recording there is listed and can be deleted: a
// picture written but not yet entered is entered; a recording without its trailer is completed
// with its real length, or removed with its entry when it holds no whole frame; the temporary
// file of a write that never finished is removed. Runs on the main thread before the screens.
class CaptureFileSweep {
 public:
  static void Sweep(PicPathManagement& pictures, RecPathManagement& recordings);
};
