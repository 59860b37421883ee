#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// What every screen with its own bar over a table shares: Back (its button and the bar's own pop)
// going up one level, the return to the root screen when "statuschange" names the screen's camera
// while it shows, and letting go of bar and table when it dies, as they may outlive it.
class TableScreen : public orvella::ViewController, public orvella::NavigationBarDelegate {
 public:
  // returnsOnCameraDrop: whether the screen returns to the root when "statuschange" names its
  // camera.
  TableScreen(std::string layoutName, bool returnsOnCameraDrop);
  ~TableScreen() override;

  const std::string& m_strDID() const { return m_did; }
  void setM_strDID(const std::string& did) { m_did = did; }

  // Back: one level up, unless the screen closes in a way of its own.
  virtual void btnBack();
  bool shouldPopItem(orvella::NavigationBar&, orvella::NavigationItem&) override;
  void popToHome(const orvella::Notification& notification);

  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 protected:
  // The bar answers to this screen until it dies.
  void attachBar(orvella::NavigationBar& bar);
  // source and delegate (this screen's parts, or null) serve the table until this screen dies.
  void serveTable(orvella::TableView& table, orvella::TableViewDataSource* source,
                  orvella::TableViewDelegate* delegate);
  void popOneLevel();
  void popToRoot();
  // After the return to the root for the camera's drop.
  virtual void cameraDropped() {}

  std::string m_did;

 private:
  const bool m_returnsOnCameraDrop;
  std::weak_ptr<orvella::NavigationBar> m_bar;
  std::weak_ptr<orvella::TableView> m_table;
  orvella::TableViewDataSource* m_source = nullptr;
  orvella::TableViewDelegate* m_delegate = nullptr;
};
