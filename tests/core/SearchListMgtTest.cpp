/*
 * Checks the list of found cameras: which additions count as duplicates, what order the entries
 * keep, and what index reads and clearing do.
 */
#include <gtest/gtest.h>

#include "core/SearchListMgt.h"

namespace {

TEST(SearchListMgtTest, KeepsOneEntryPerAddressAndPortInArrivalOrder) {
  SearchListMgt list;
  struct Add {
    const char* addr;
    const char* port;
    const char* did;
    bool added;
  };
  const Add adds[] = {
      {"192.168.1.10", "80", "AAAA-000001-AAAA", true},
      {"192.168.1.10", "80", "AAAA-000001-AAAA", false},  // the same camera answering again
      {"192.168.1.10", "80", "BBBB-000002-BBBB", false},  // another ID behind the same address
      {"192.168.1.10", "81", "CCCC-000003-CCCC", true},   // same address, another port
      {"CAM.LAN", "80", "DDDD-000004-DDDD", true},
      {"cam.lan", "80", "EEEE-000005-EEEE", false},  // addresses compare ignoring case
  };
  for (const auto& a : adds) {
    // Rows build on each other, since each is judged against the entries added before it. The DID
    // names the failing row.
    EXPECT_EQ(list.AddCamera("001a2b3c4d5e", "cam", a.addr, a.port, a.did), a.added) << a.did;
  }
  // Three of the six rows are accepted. This must be an ASSERT, because the next lines dereference
  // the entries unchecked.
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetCameraAtIndex(0)->did, "AAAA-000001-AAAA");
  EXPECT_EQ(list.GetCameraAtIndex(1)->port, "81");
  const auto last = list.GetCameraAtIndex(2);
  ASSERT_TRUE(last.has_value());
  // The later cam.lan row was refused, so the first spelling stays.
  EXPECT_EQ(last->ipaddr, "CAM.LAN");
  EXPECT_EQ(last->mac, "001a2b3c4d5e");
  EXPECT_EQ(last->name, "cam");
  // CheckCamere tells whether a pair is still free: false for the listed port 81, true for 82.
  EXPECT_FALSE(list.CheckCamere("192.168.1.10", "81"));
  EXPECT_TRUE(list.CheckCamere("192.168.1.10", "82"));
}

TEST(SearchListMgtTest, OutOfRangeIndexesGiveNothingAndClearEmpties) {
  SearchListMgt list;
  EXPECT_FALSE(list.GetCameraAtIndex(0).has_value());
  list.AddCamera("m", "n", "10.0.0.1", "80", "d");
  // With one entry, -1 and 1 are the nearest indexes outside the range.
  EXPECT_FALSE(list.GetCameraAtIndex(-1).has_value());
  EXPECT_FALSE(list.GetCameraAtIndex(1).has_value());
  list.ClearList();
  EXPECT_EQ(list.GetCount(), 0);
  // Being accepted again shows that the cleared entry no longer counts as a duplicate.
  EXPECT_TRUE(list.AddCamera("m", "n", "10.0.0.1", "80", "d"));
}

}  // namespace
