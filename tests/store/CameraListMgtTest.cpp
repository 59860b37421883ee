/*
 * Runs the camera list against its database file, checking both what the list object returns and
 * what the tables hold. One list object serves either the P2P cameras, keyed by device ID, or the
 * address cameras, keyed by IP address or host name; selectP2PAll(true) loads the first kind and
 * selectP2PAll(false) the second, and both tables share one file. Changes are confirmed by a
 * direct query or by loading a fresh list, so a change made only in memory fails. Entries are
 * handed out as shared pointers to fixed snapshots: an update puts a new entry in the list and
 * leaves the held one alone.
 */
#include "store/CameraListMgt.h"

#include <thread>

#include "tests/store/StoreFixture.h"

namespace orvella::test {
namespace {

class CameraListMgtTest : public StoreFixture {};

// The tables exactly as older files hold them, passwords in the clear.
constexpr char kOldTables[] =
    "CREATE TABLE ZEV_P2P_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, did text, "
    "user text, pwd text);"
    "CREATE TABLE ZEV_ddns_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, ip "
    "text,port text, user text, pwd text);"
    "INSERT INTO ZEV_P2P_CAMERA_TBL(name,did,user,pwd) VALUES"
    "('Porch','PORC-000001-AAAAA','admin','porch-secret-1'),"
    "('Hall','HALL-000002-BBBBB','admin','hall-secret-2'),"
    "('Yard','YARD-000003-CCCCC','guest','yard-secret-3');"
    "INSERT INTO ZEV_ddns_CAMERA_TBL(name,ip,port,user,pwd) VALUES"
    "('Shed','shed.example.lan','8080','admin','shed-secret-4');";
// In the order of the rows above: the first three are compared by index with the P2P entries, the
// fourth belongs to the address table.
const char* const kOldPasswords[] = {"porch-secret-1", "hall-secret-2", "yard-secret-3",
                                     "shed-secret-4"};

TEST_F(CameraListMgtTest, OldFileLoadsInRowOrderAndIsLeftWithoutPlaintextPasswords) {
  sqlite(kOldTables);
  // Only the second camera gets a snapshot on disk, which is why a thumbnail is expected for i ==
  // 1 alone.
  writePicture(m_docs + "/HALL-000002-BBBBB/snapshot.jpg");
  {
    CameraListMgt store;
    store.selectP2PAll(true);
    ASSERT_EQ(store.GetCount(), 3);
    const char* dids[] = {"PORC-000001-AAAAA", "HALL-000002-BBBBB", "YARD-000003-CCCCC"};
    for (int i = 0; i < 3; ++i) {
      CameraEntryPtr entry = store.GetCameraAtIndex(i);
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->did, dids[i]);
      EXPECT_EQ(entry->pwd, kOldPasswords[i]);
      // 0xFFFFFF is the value both fields have until a session reports something; an edit brings
      // them back to it.
      EXPECT_EQ(entry->ppppstatus, 0xFFFFFF);
      EXPECT_EQ(entry->ppppmode, 0xFFFFFF);
      EXPECT_EQ(entry->authority, false);
      EXPECT_EQ(entry->img != nullptr, i == 1) << "thumbnail of " << dids[i];
    }
    EXPECT_EQ(store.GetCameraAtIndex(1)->img->width(), 8);
  }
  {
    CameraListMgt addresses;
    addresses.selectP2PAll(false);
    ASSERT_EQ(addresses.GetCount(), 1);
    CameraEntryPtr shed = addresses.GetIpCameraAtIndex(0);
    EXPECT_EQ(shed->ipaddr, "shed.example.lan");
    EXPECT_EQ(shed->port, "8080");
    EXPECT_EQ(shed->pwd, "shed-secret-4");
    // Unlike a P2P entry, which loads with authority false, an address entry loads with no value
    // at all. Test has_value() before reading it.
    EXPECT_FALSE(shed->authority.has_value());
    EXPECT_FALSE(shed->img);
  }

  // The tool now sees sealed texts only, and no byte of the file holds a password.
  for (const std::string& pwd : sqliteRows("SELECT pwd FROM ZEV_P2P_CAMERA_TBL UNION ALL "
                                           "SELECT pwd FROM ZEV_ddns_CAMERA_TBL"))
    EXPECT_EQ(pwd.rfind("sbx1:", 0), 0u) << pwd;
  // The raw bytes are searched as well as the rows, because SQLite can leave the old text of an
  // updated row in unused parts of its pages, where no query shows it.
  std::string file = contentsOf(databasePath());
  for (const char* pwd : kOldPasswords) {
    EXPECT_EQ(file.find(pwd), std::string::npos) << pwd;
    EXPECT_FALSE(logMentions(pwd)) << pwd;
  }
  std::string key = databasePath() + ".key";
  // The key file is exactly 32 raw bytes, with no header or line end.
  EXPECT_EQ(contentsOf(key).size(), 32u);
  EXPECT_EQ(modeOf(key), 0600u);

  // Sealed rows read back the same, and are not rewritten again.
  std::string sealedBefore = sqlite("SELECT pwd FROM ZEV_P2P_CAMERA_TBL");
  CameraListMgt again;
  again.selectP2PAll(true);
  ASSERT_EQ(again.GetCount(), 3);
  EXPECT_EQ(again.GetCameraAtIndex(2)->pwd, "yard-secret-3");
  EXPECT_EQ(sqlite("SELECT pwd FROM ZEV_P2P_CAMERA_TBL"), sealedBefore);
}

TEST_F(CameraListMgtTest, NewFileIsPrivateAndKeepsWhatWasAdded) {
  {
    CameraListMgt store;
    EXPECT_TRUE(store.AddCamera("Porch", "PORC-000001-AAAAA", "admin", "s3cret-pass", nullptr));
  }
  EXPECT_EQ(modeOf(databasePath()), 0600u);
  // The password column is left out of this query because it holds sealed text; that it can be
  // opened is shown by the reload below.
  EXPECT_EQ(sqlite("SELECT name, did, user FROM ZEV_P2P_CAMERA_TBL"),
            "Porch|PORC-000001-AAAAA|admin\n");
  EXPECT_EQ(contentsOf(databasePath()).find("s3cret-pass"), std::string::npos);
  EXPECT_FALSE(logMentions("s3cret-pass"));
  CameraListMgt store;
  store.selectP2PAll(true);
  ASSERT_EQ(store.GetCount(), 1);
  EXPECT_EQ(store.GetCameraAtIndex(0)->pwd, "s3cret-pass");
}

TEST_F(CameraListMgtTest, DuplicatesDifferingOnlyInLetterCaseAreRefused) {
  CameraListMgt p2p;
  EXPECT_TRUE(p2p.AddCamera("A", "abcd-000001-xyzzy", "admin", "", nullptr));
  EXPECT_FALSE(p2p.AddCamera("B", "ABCD-000001-XYZZY", "admin", "", nullptr));
  // CheckCamere answers whether an ID is still free: false for the listed one in any letter case,
  // true for the unlisted 000002.
  EXPECT_FALSE(p2p.CheckCamere("Abcd-000001-Xyzzy"));
  EXPECT_TRUE(p2p.CheckCamere("abcd-000002-xyzzy"));
  EXPECT_TRUE(logMentions("已经存在did=ABCD-000001-XYZZY"));

  CameraListMgt addresses;
  EXPECT_TRUE(addresses.AddIpCamera("A", "Cam.Example.LAN", "80", "admin", ""));
  EXPECT_FALSE(addresses.AddIpCamera("B", "cam.example.lan", "81", "admin", ""));  // port ignored
  EXPECT_EQ(p2p.GetCount() + addresses.GetCount(), 2);
  // The refused adds leave no row behind, and the address keeps the spelling it was first added
  // with although it is compared without regard to case.
  EXPECT_EQ(sqlite("SELECT count(*) FROM ZEV_P2P_CAMERA_TBL; SELECT ip, port FROM "
                   "ZEV_ddns_CAMERA_TBL"),
            "1\nCam.Example.LAN|80\n");
}

// A device ID fills 64-byte fields with its NUL: a longer one never reaches the table.
TEST_F(CameraListMgtTest, DeviceIdsLongerThanTheirFieldsAreRefused) {
  // The prefix has 12 characters, so 12 + 51 = 63 is the longest ID accepted, and one more letter
  // makes 64.
  const std::string longest = "ABCD-000001-" + std::string(51, 'X');
  CameraListMgt p2p;
  EXPECT_FALSE(p2p.AddCamera("Long", longest + "X", "admin", "", nullptr));
  EXPECT_TRUE(p2p.AddCamera("Long", longest, "admin", "", nullptr));
  EXPECT_FALSE(p2p.EditCamera(longest, "Long", longest + "Y", "admin", ""));
  EXPECT_TRUE(logMentions("AddCamera refused: a device ID has at most 63 characters"));
  // One row of length 63 shows that neither the refused add nor the refused edit reached the
  // table.
  EXPECT_EQ(sqlite("SELECT length(did) FROM ZEV_P2P_CAMERA_TBL"), "63\n");
}

TEST_F(CameraListMgtTest, EditKeepsAP2PThumbnailAndDropsAnAddressThumbnail) {
  // Four bytes per pixel: 2 x 2 x 4 = 16.
  auto picture = std::make_shared<const Image>(2, 2, std::vector<uint8_t>(16, 9));
  CameraListMgt p2p;
  ASSERT_TRUE(p2p.AddCamera("Old", "OLDD-000001-AAAAA", "admin", "pw", nullptr));
  ASSERT_TRUE(p2p.AddCamera("Next", "NEXT-000002-BBBBB", "admin", "pw", nullptr));
  EXPECT_EQ(p2p.UpdatePPPPStatus("oldd-000001-aaaaa", 2), 0);  // case ignored
  EXPECT_EQ(p2p.UpdatePPPPMode("OLDD-000001-AAAAA", 1), 0);
  // The stored pair is "admin" and "pw", so this match also ignores letter case.
  EXPECT_TRUE(p2p.UpdateCameraAuthority("OLDD-000001-AAAAA", "ADMIN", "PW"));
  EXPECT_EQ(p2p.UpdateCamereaImage("OLDD-000001-AAAAA", picture), 0);
  // Held across the edit below, to show that the edit builds a new entry rather than changing this
  // one.
  CameraEntryPtr before = p2p.GetCameraAtIndex(0);
  EXPECT_EQ(before->authority, true);

  // An edit may point the entry at another device, so status, mode and authority return to their
  // starting values while the P2P thumbnail is carried over.
  EXPECT_TRUE(p2p.EditCamera("oldd-000001-aaaaa", "New", "NEWW-000003-CCCCC", "viewer", "pw2"));
  CameraEntryPtr after = p2p.GetCameraAtIndex(0);
  EXPECT_EQ(after->name, "New");
  EXPECT_EQ(after->ppppstatus, 0xFFFFFF);
  EXPECT_EQ(after->ppppmode, 0xFFFFFF);
  EXPECT_EQ(after->authority, false);
  EXPECT_EQ(after->img, picture);
  EXPECT_EQ(before->ppppstatus, 2) << "an entry handed out is never changed";
  // The first edit replaced this ID, so nothing is found under it any more.
  EXPECT_FALSE(p2p.EditCamera("OLDD-000001-AAAAA", "x", "XXXX-000009-ZZZZZ", "u", "p"));
  // The edited row is still first when ordered by ID: the edit updates the row in place instead of
  // deleting and inserting it.
  EXPECT_EQ(sqlite("SELECT name, did, user FROM ZEV_P2P_CAMERA_TBL ORDER BY ID"),
            "New|NEWW-000003-CCCCC|viewer\nNext|NEXT-000002-BBBBB|admin\n");

  CameraListMgt addresses;
  ASSERT_TRUE(addresses.AddIpCamera("Shed", "Shed.Lan", "80", "admin", "pw"));
  EXPECT_EQ(addresses.UpdateIpCameraImage("shed.lan", picture), 0);
  EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->img, picture);
  // The old address in other letter case still finds the entry and its row.
  EXPECT_TRUE(addresses.EditIpCamera("SHED.LAN", "Barn", "10.0.0.8", "81", "admin", "pw"));
  CameraEntryPtr barn = addresses.GetIpCameraAtIndex(0);
  EXPECT_EQ(barn->ipaddr, "10.0.0.8");
  EXPECT_FALSE(barn->img);
  // The edit gives authority the value false, where a freshly loaded address entry has none.
  EXPECT_EQ(barn->authority, false);
  EXPECT_EQ(sqlite("SELECT name, ip, port FROM ZEV_ddns_CAMERA_TBL"), "Barn|10.0.0.8|81\n");
}

TEST_F(CameraListMgtTest, LookupsOfUnknownCamerasAndIndicesChangeNothing) {
  CameraListMgt store;
  ASSERT_TRUE(store.AddCamera("A", "AAAA-000001-AAAAA", "admin", "pw", nullptr));
  ASSERT_TRUE(store.AddCamera("B", "BBBB-000002-BBBBB", "admin", "pw", nullptr));
  auto picture = std::make_shared<const Image>(1, 1, std::vector<uint8_t>(4, 0));

  EXPECT_EQ(store.UpdatePPPPStatus("ZZZZ-000009-ZZZZZ", 2), -1);
  EXPECT_EQ(store.UpdatePPPPMode("ZZZZ-000009-ZZZZZ", 1), -1);
  EXPECT_EQ(store.UpdateCamereaImage("ZZZZ-000009-ZZZZZ", picture), -1);
  // A null picture for a known camera is accepted with 0; -1 is kept for an ID that is not listed.
  EXPECT_EQ(store.UpdateCamereaImage("BBBB-000002-BBBBB", nullptr), 0);
  EXPECT_FALSE(store.UpdateCameraAuthority("ZZZZ-000009-ZZZZZ", "admin", "pw"));
  // The result says that the camera was found, not that the login matched: with a wrong password
  // it is true and authority becomes false.
  EXPECT_TRUE(store.UpdateCameraAuthority("BBBB-000002-BBBBB", "admin", "other"));
  EXPECT_EQ(store.GetCameraAtIndex(1)->authority, false);
  EXPECT_FALSE(store.GetCameraAtIndex(2));
  EXPECT_FALSE(store.GetCameraAtIndex(-1));
  EXPECT_FALSE(store.RemoveCameraAtIndex(2));  // index = count
  EXPECT_FALSE(store.RemoveCameraAtIndex(-1));
  EXPECT_FALSE(store.RemoveCamerea("ZZZZ-000009-ZZZZZ"));
  EXPECT_EQ(store.GetCameraAtIndex(1)->ppppstatus, 0xFFFFFF);
  EXPECT_EQ(store.GetCameraAtIndex(1)->img, nullptr);

  // The camera at index 0 is removed from both list and table, which moves the second one down;
  // that one is then found by its ID in other letter case.
  EXPECT_TRUE(store.RemoveCameraAtIndex(0));
  EXPECT_TRUE(store.RemoveCamerea("bbbb-000002-bbbbb"));
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_EQ(sqlite("SELECT count(*) FROM ZEV_P2P_CAMERA_TBL"), "0\n");
}

TEST_F(CameraListMgtTest, SessionThreadsUpdateWhileTheScreenReads) {
  CameraListMgt store;
  const std::string dids[] = {"AAAA-000001-AAAAA", "BBBB-000002-BBBBB"};
  for (const std::string& did : dids)
    ASSERT_TRUE(store.AddCamera("c", did, "admin", "pw", nullptr));
  std::vector<std::thread> sessions;
  // Threads 0 and 2 write to the first camera, 1 and 3 to the second, so each entry has two
  // competing writers beside the reader.
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    sessions.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        store.UpdatePPPPStatus(dids[t % 2], i % 9);
        store.UpdatePPPPMode(dids[t % 2], 1 + i % 2);
        store.UpdateCameraAuthority(dids[t % 2], "admin", "pw");
      }
    });
  }
  // Entries read here stay whole while the sessions replace them.
  for (int i = 0; i < 20000; ++i) {
    // The sessions only replace entries, so the count stays 2 and the index alternates between 0
    // and 1, matching dids[i % 2] below.
    CameraEntryPtr entry = store.GetCameraAtIndex(i % store.GetCount());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->did, dids[i % 2]);
    // Sessions store 0 to 8 and the starting value is 0xFFFFFF, so nothing larger can be read.
    EXPECT_LE(entry->ppppstatus, 0xFFFFFF);
  }
  // Joining first makes the checks below see the final state.
  for (std::thread& session : sessions) session.join();
  EXPECT_EQ(store.GetCameraAtIndex(0)->authority, true);
  // Both writers of this camera end with i = 1999, so the result is 1999 % 9 = 1 whichever
  // finishes last.
  EXPECT_EQ(store.GetCameraAtIndex(1)->ppppstatus, 1999 % 9);
}

TEST_F(CameraListMgtTest, FileThatCannotBeOpenedRefusesAdds) {
  // A folder where the database file should be: nothing can be opened or written.
  std::filesystem::create_directory(databasePath());
  CameraListMgt store;
  EXPECT_FALSE(store.AddCamera("A", "AAAA-000001-AAAAA", "admin", "pw", nullptr));
  EXPECT_TRUE(logMentions("cameraDB InsertCamera return NO"));
  EXPECT_FALSE(store.AddIpCamera("A", "10.0.0.1", "80", "admin", "pw"));
  // An add that cannot be stored must not appear in the list either, or the camera would vanish at
  // the next start.
  EXPECT_EQ(store.GetCount(), 0);
}

}  // namespace
}  // namespace orvella::test
