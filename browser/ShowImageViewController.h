/*
 * Declares a pager over a shared picture list. The opener passes in the list, camera, date, index
 * store and start position through the setters; after that, control arrives through the delegate
 * overrides for scrolling, taps, the tool bar and the alerts. They share the current index, the
 * edit flag and the per-position selection flags.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "browser/DunmoEditToolBar.h"
#include "browser/DunmoZoomImageView.h"
#include "browser/NotifyEventProtocol.h"
#include "browser/PictureListViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class PicPathManagement;

// The snapshots of one camera and date full screen, one zoomable picture a page; in edit mode two
// a page, selected by tapping, saved to the photo album or deleted. Works on the grid's own list.
class ShowImageViewController : public orvella::ViewController,
                                public orvella::ScrollViewDelegate,
                                public orvella::AlertViewDelegate,
                                public DunmoZoomImageViewDelegate,
                                public DunmoEditToolBarDelegate {
 public:
  // Taken from the list screen instead of repeated, so the two limits cannot drift apart; it sizes
  // m_pSelectedStatus and bounds isSelected().
  static constexpr int kMaxSelectable = PictureListViewController::kMaxSelectable;
  static constexpr int kPictureTag = 1000;

  ShowImageViewController();
  ~ShowImageViewController() override;

  void setStrDID(const std::string& did) { strDID = did; }
  void setStrDate(const std::string& date) { strDate = date; }
  // A plain pointer that is not owned: the index must outlive its use by this screen.
  void setM_pPicPathMgt(PicPathManagement* index) { m_pPicPathMgt = index; }
  void setArrImgPath(std::shared_ptr<PictureBeanList> list) { arrImgPath = std::move(list); }
  void setNotifyReloadDataDelegate(std::shared_ptr<NotifyEventProtocol> receiver) {
    NotifyReloadDataDelegate = std::move(receiver);
  }
  // Stored as given, with no check against the list, which may be set later; validIndex() is what
  // brings a position into range.
  void setCurrentIndex(int index) { currentIndex = index; }

  int index() const { return currentIndex; }
  bool isEditMode() const { return isEdit; }
  // The range test comes first, so a position outside the flag array answers false instead of
  // reading past it.
  bool isSelected(int i) const { return i >= 0 && i < kMaxSelectable && m_pSelectedStatus[i] == 1; }
  // The page view of picture i, or null when it is not shown.
  DunmoZoomImageView* pictureView(int i) const;
  std::string titleText() const { return labelTile ? labelTile->text() : ""; }

  std::shared_ptr<orvella::NavigationBar> navigationBar;
  std::shared_ptr<orvella::Label> labelTile;
  std::shared_ptr<orvella::ScrollView> scrollView;
  std::shared_ptr<DunmoEditToolBar> toolBar;
  std::shared_ptr<orvella::AlertView> alertDelete, alertShare, alertAlbum;

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

  void scrollViewDidScroll(orvella::ScrollView&) override { showImages(); }
  void photoViewDidSingleTap(int tag) override;
  void toolBarPressed(int tag) override;
  void clickedButtonAtIndex(orvella::AlertView& alert, int index) override;
  void btnBack();
  void editPhoto();
  void showImages();
  void scrollToIndexImage(int n);
  void showImageAtIndex(int i);
  void refreshView();
  void saveImageToAlbum();
  // The full picture Documents/folder/file, or null.
  static orvella::ImagePtr GetImageByName(const std::string& folder, const std::string& file);

 private:
  // A null list counts as empty, so callers need no check of their own before comparing with
  // count().
  int count() const { return arrImgPath ? static_cast<int>(arrImgPath->size()) : 0; }
  // With five pictures, 7 becomes 4 and -1 becomes 0. The inner max keeps the upper bound at 0 for
  // an empty list, since std::clamp needs low <= high; the 0 returned then names no picture, so
  // test count() before using it.
  int validIndex(int i) const { return std::clamp(i, 0, std::max(0, count() - 1)); }
  double pageWidth() const { return mainScreen.width(); }
  void createScrollView();
  // Full screen: the picture alone, without this screen's bar and the status bar.
  void setFullScreen(bool fullScreen);
  void deleteSelected();
  std::shared_ptr<orvella::AlertView> makeAlert(const char* messageKey, int tag);

  std::shared_ptr<PictureBeanList> arrImgPath;
  int currentIndex = 0;
  std::string strDID;
  std::string strDate;
  PicPathManagement* m_pPicPathMgt = nullptr;
  std::shared_ptr<NotifyEventProtocol> NotifyReloadDataDelegate;
  bool isEdit = false;
  // One byte per list position, 1 when selected. The flags belong to positions, not pictures, so
  // removing a picture leaves the later flags standing for its successors.
  std::array<uint8_t, kMaxSelectable> m_pSelectedStatus{};
  int mEditIndexBack = 0;
  bool isFullScreen = false;
  bool isIOS7 = false;
  orvella::Rect mainScreen;
};
