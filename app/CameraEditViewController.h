#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/EditCameraProtocol.h"
#include "app/SearchAddCameraInfoProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/scanner/ZXingDelegate.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "ui-common/TableScreen.h"

class CameraListMgt;
class adddevicecellCell;

// The form that adds a camera or changes one: name, then device ID (P2P) or address and port,
// user and password, with rows that read the ID from a QR code or take a camera from the LAN
// search. It checks what was typed, hands it to its receiver and closes; storing it, the camera
// limit and starting the session are the receiver's.
class CameraEditViewController : public TableScreen,
                                 public orvella::TextFieldDelegate,
                                 public orvella::TableViewDataSource,
                                 public orvella::TableViewDelegate,
                                 public ZXingDelegate,
                                 public SearchAddCameraInfoProtocol {
 public:
  static constexpr size_t kMaxEditPosition = 24;
  static constexpr size_t kMaxChineseNamePosition = 8;
  static constexpr double kKeyboardSlide = 0.33;

  CameraEditViewController();
  ~CameraEditViewController() override;

  void setEditCameraDelegate(EditCameraProtocol* receiver) { editCameraDelegate = receiver; }
  void setBAddCamera(bool add) { bAddCamera = add; }
  void setIsP2P(bool p2p) { isP2P = p2p; }
  void setCameraListMgt(CameraListMgt* store) { cameraListMgt = store; }
  void setStrCameraName(const std::string& text) { strCameraName = text; }
  void setStrCameraID(const std::string& text) { strCameraID = text; }
  void setStrUser(const std::string& text) { strUser = text; }
  void setStrPwd(const std::string& text) { strPwd = text; }
  void setStrCameraIp(const std::string& text) { strCameraIp = text; }
  void setStrCameraPort(const std::string& text) { strCameraPort = text; }

  const std::string& cameraName() const { return strCameraName; }
  const std::string& cameraID() const { return strCameraID; }
  const std::string& user() const { return strUser; }
  const std::string& cameraIp() const { return strCameraIp; }
  const std::string& cameraPort() const { return strCameraPort; }

  // Outlets of the layout.
  std::shared_ptr<orvella::TableView> tableView;
  std::shared_ptr<orvella::NavigationBar> navigationBar;

  orvella::OutletTable outlets() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The bar's Done and Back buttons.
  void btnFinished();
  void back();

  // Table.
  int numberOfSections(orvella::TableView&) override;
  int numberOfRows(orvella::TableView&, int section) override;
  orvella::TableViewCellPtr cellForRow(orvella::TableView&, orvella::IndexPath at) override;
  std::string titleForHeader(orvella::TableView&, int section) override;
  void didSelectRow(orvella::TableView&, orvella::IndexPath at) override;

  // Text fields.
  bool textFieldShouldBeginEditing(orvella::TextField& field) override;
  bool textFieldShouldReturn(orvella::TextField& field) override;
  void textFieldDidEndEditing(orvella::TextField& field) override;
  bool shouldChangeCharacters(orvella::TextField& field, orvella::TextRange range,
                              const std::string& replacement) override;

  // The QR scanner's and the LAN search picker's answers.
  void zxingController(ZXingWidgetController& controller, const std::string& result) override;
  void zxingControllerDidCancel(ZXingWidgetController& controller) override;
  void AddCameraInfo(const std::string& name, const std::string& did, const std::string& ip,
                     const std::string& port) override;

 private:
  void setNavigationBarItem();
  void keyboardWillShowNotification(const orvella::Notification& note);
  void keyboardWillHideNotification(const orvella::Notification& note);
  void endCurrentEditing();
  // The key of the first check the typed values fail, none when they pass.
  std::optional<std::string> invalidInputKey() const;
  bool isDuplicate() const;
  adddevicecellCell* fieldCell(int row) const;

  double textFieldAnimatedDistance = 0;
  bool bAddCamera = false;
  EditCameraProtocol* editCameraDelegate = nullptr;
  std::string strCameraName = "R2ODod";
  std::string strCameraID;
  std::string strUser = "admin";
  std::string strPwd;
  std::string strOldDID;
  std::string strCameraIp;
  std::string strOldIp;
  std::string strCameraPort;
  std::shared_ptr<orvella::TextField> currentTextField;
  bool isP2P = true;
  CameraListMgt* cameraListMgt = nullptr;
};
