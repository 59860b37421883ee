// LAN device search against camsim's cameras answering on port 8600, found by broadcast inside
// the test's network namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CSearchDVS.h"
#include "core/SearchListMgt.h"
#include "sim/CamSim.h"

namespace {

// The cameras share the first five bytes of the hardware address and differ in the last: 0x03
// gives 001a2b3c4d03 in the search result.
orvella::SearchCameraConfig camera(const char* did, const char* name, const char* ip, uint16_t port,
                                   uint8_t macLast) {
  orvella::SearchCameraConfig c;
  c.did = did;
  c.name = name;
  c.ipaddr = ip;
  c.port = port;
  c.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast};
  return c;
}

// What the search picker does with each answer: collects it into a list without duplicates.
class Picker : public SearchCameraResultProtocol {
 public:
  // All five arguments are strings, so a swapped pair would still compile. The lock covers the
  // counter and the ids; the list is read once searchFor has returned.
  void SearchCameraResult(const std::string& mac, const std::string& name, const std::string& addr,
                          const std::string& port, const std::string& did) override {
    list.AddCamera(mac, name, addr, port, did);
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_reports;
    m_dids.push_back(did);
  }
  int reports() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reports;
  }
  // Also finds a camera that the list dropped as a duplicate, because each report is noted here
  // whatever the list does with it.
  bool reported(const std::string& did) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& d : m_dids)
      if (d == did) return true;
    return false;
  }

  SearchListMgt list;

 private:
  std::mutex m_lock;
  int m_reports = 0;
  std::vector<std::string> m_dids;
};

// Runs a search window of `ms` milliseconds, as the picker does.
void searchFor(Picker& picker, int ms) {
  CSearchDVS search;
  // Set before Open so that the first answers already have somewhere to go.
  search.SetSearchResultDelegate(&picker);
  ASSERT_EQ(search.Open(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Detached while the search still exists; it is destroyed on leaving this function, whereas the
  // picker lives on in the test.
  search.SetSearchResultDelegate(nullptr);
}

// Four cameras share three pairs of address and port, so four ids must be reported but three
// entries kept.
TEST(LanSearchTest, FindsEverySimulatedCameraOncePerAddressAndPort) {
  orvella::SimConfig config;
  config.searchCameras = {
      camera("AAAA-000001-AAAA", "Garden", "127.0.0.1", 80, 0x01),
      camera("BBBB-000002-BBBB", "Porch", "127.0.0.1", 81, 0x02),  // same address, other port
      camera("CCCC-000003-CCCC", "Hall", "10.99.0.1", 8080, 0x03),
      camera("DDDD-000004-DDDD", "Twin", "127.0.0.1", 80, 0x04),  // same address and port as A
  };
  orvella::CamSim sim(config);
  ASSERT_TRUE(sim.ok());
  Picker picker;
  searchFor(picker, 2000);

  // Every camera answers each of the eleven requests; the list keeps one per address and port.
  EXPECT_GT(picker.reports(), 4);
  // The twin may be missing from the list, yet it was reported: duplicates are dropped by the list
  // and not by the search.
  EXPECT_TRUE(picker.reported("DDDD-000004-DDDD"));
  ASSERT_EQ(picker.list.GetCount(), 3);
  std::vector<SearchCameraEntry> found;
  for (int i = 0; i < 3; ++i) found.push_back(*picker.list.GetCameraAtIndex(i));
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.ipaddr + a.port < b.ipaddr + b.port; });
  EXPECT_EQ(found[0].ipaddr, "10.99.0.1");
  EXPECT_EQ(found[0].port, "8080");
  EXPECT_EQ(found[0].did, "CCCC-000003-CCCC");
  EXPECT_EQ(found[0].name, "Hall");
  EXPECT_EQ(found[0].mac, "001a2b3c4d03");
  EXPECT_EQ(found[1].ipaddr, "127.0.0.1");
  EXPECT_EQ(found[1].port, "80");
  // A and D share address and port: whichever answered first holds the entry.
  EXPECT_TRUE(found[1].did == "AAAA-000001-AAAA" || found[1].did == "DDDD-000004-DDDD");
  EXPECT_EQ(found[2].port, "81");
  EXPECT_EQ(found[2].did, "BBBB-000002-BBBB");
  EXPECT_EQ(found[2].name, "Porch");
}

// Repeated requests make up for lost packets and the list absorbs the duplicates. The fixed seed
// keeps the choice of faults from being a new one on each run.
TEST(LanSearchTest, FindsTheCamerasOverALossyDuplicatingLink) {
  orvella::SimConfig config;
  config.faults.loss = 0.2;
  config.faults.duplicate = 0.3;
  config.faults.reorder = 0.3;
  config.faults.seed = 11;
  for (int i = 0; i < 5; ++i) {
    // One digit after five zeros keeps the middle part at six digits, which holds for i up to 9.
    const std::string did = "CAMS-00000" + std::to_string(i) + "-ABCD";
    // Each camera gets its own port, 80 to 84; with a shared one the list would merge them and the
    // count would fall below 5.
    config.searchCameras.push_back(camera(did.c_str(), "cam", "127.0.0.1",
                                          static_cast<uint16_t>(80 + i), static_cast<uint8_t>(i)));
  }
  orvella::CamSim sim(config);
  ASSERT_TRUE(sim.ok());
  Picker picker;
  searchFor(picker, 2000);
  EXPECT_EQ(picker.list.GetCount(), 5);
}

// The text is id, name, address, port and, if wanted, a hardware address. The name may be empty
// but the id may not; 70000 is more than a 16-bit port can hold, and a hardware address of three
// bytes is refused.
TEST(LanSearchTest, CamsimSearchCameraFlag) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"ABCD-123456-EFGH,Garden,192.168.1.9,8080,001a2b3c4d5e", true},
      {"ABCD-123456-EFGH,,127.0.0.1,80", true},
      {"ABCD-123456-EFGH,Garden,127.0.0.1", false},
      {"ABCD-123456-EFGH,Garden,127.0.0.1,http", false},
      {"ABCD-123456-EFGH,Garden,127.0.0.1,70000", false},
      {"ABCD-123456-EFGH,Garden,127.0.0.1,80,00:1a:2b", false},
      {",Garden,127.0.0.1,80", false},
  };
  for (const auto& c : cases) {
    orvella::SearchCameraConfig parsed;
    EXPECT_EQ(orvella::parseSearchCamera(c.text, &parsed), c.ok) << c.text;
  }
  orvella::SearchCameraConfig parsed;
  ASSERT_TRUE(orvella::parseSearchCamera(cases[0].text, &parsed));
  EXPECT_EQ(parsed.did, "ABCD-123456-EFGH");
  EXPECT_EQ(parsed.name, "Garden");
  EXPECT_EQ(parsed.ipaddr, "192.168.1.9");
  EXPECT_EQ(parsed.port, 8080);
  // The digits are read in pairs, 00 1a 2b 3c 4d 5e, so index 1 is 0x1A and index 5 is 0x5E.
  EXPECT_EQ(parsed.mac[1], 0x1A);
  EXPECT_EQ(parsed.mac[5], 0x5E);
}

}  // namespace
