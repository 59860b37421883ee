// The stores on damaged and hostile files in a private home: each damaged input is reported, kept
// byte for byte, and no password that can be kept is lost.
#include <sys/stat.h>

#include <filesystem>

#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "tests/store/StoreFixture.h"

namespace orvella::test {
namespace {

// Some tests below spell this ID out inside their SQL text, so a change here has to be made there
// too.
constexpr char kDoor[] = "DOOR-000001-AAAAA";
constexpr char kDoorPwd[] = "door-pw-1";
constexpr char kShedPwd[] = "shed-pw-2";

// Seeds a private store through the real classes, so that the key and the sealed passwords are
// genuine before a test damages the file, its key or its permissions.
class LocalDataFaultsTest : public StoreFixture {
 protected:
  std::string keyPath() const { return databasePath() + ".key"; }

  // One camera of each kind with a sealed password, and every table made.
  void seedCameras() {
    CameraListMgt cameras;
    PicPathManagement pictures;
    RecPathManagement recordings;
    ASSERT_TRUE(cameras.AddCamera("Door", kDoor, "admin", kDoorPwd, nullptr));
    ASSERT_TRUE(cameras.AddIpCamera("Shed", "shed.lan", "80", "admin", kShedPwd));
  }
  // Returns the sealed texts as stored, the P2P row before the address row, for comparing them
  // before and after a list has worked on the file.
  std::string storedPasswords() {
    return sqlite(
        "SELECT pwd FROM ZEV_P2P_CAMERA_TBL UNION ALL SELECT pwd FROM ZEV_ddns_CAMERA_TBL");
  }
};

// Each case seeds a store, spoils its key, then loads, renames and adds cameras under the bad key.
// The sealed texts must come through unchanged, because once the right key is back they are the
// only way to recover the passwords.
TEST_F(LocalDataFaultsTest, KeyThatCannotOpenThePasswordsIsSaidAndNeverReplaced) {
  struct Case {
    const char* name;
    std::string key;  // written in place of the key; empty: the key file removed
    // Whether adding a camera with a password is accepted while the key is in this state.
    bool canSaveNewPasswords;
  };
  // The 10-byte key has the wrong length and is unusable, so a new password is refused. The
  // 32-byte one is well formed and merely fails to open what is stored, so adding still works.
  // With no key file the add is accepted, but the password is not kept.
  const Case cases[] = {
      {"key removed", "", true},
      {"key cut short", "0123456789", false},
      {"another key", std::string(32, 'k'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the database and key of the previous case away; seeding then makes new ones, so each
    // round has its own right key.
    std::filesystem::remove_all(m_docs);
    seedCameras();
    std::string rightKey = contentsOf(keyPath());
    std::filesystem::remove(keyPath());
    if (!c.key.empty()) {
      ASSERT_TRUE(writeFileAtomically(keyPath(), c.key));
    }
    // Read before any list has opened the file with the spoiled key, so this is the text sealed
    // under the right one.
    const std::string stored = storedPasswords();
    // Drops the messages of the seeding, so that the log checks below can only match this load.
    m_log.clear();
    {
      CameraListMgt p2p;
      p2p.selectP2PAll(true);
      ASSERT_EQ(p2p.GetCount(), 1);
      // A password that cannot be opened reads as empty, just like one never set;
      // PasswordsLocked() is what tells the two apart.
      EXPECT_EQ(p2p.GetCameraAtIndex(0)->pwd, "");
      EXPECT_TRUE(p2p.PasswordsLocked());
      // Only the cut-short key is 10 bytes long. The other two cases, with 0 and 32 bytes, give
      // the second message.
      EXPECT_TRUE(logMentions(c.key.size() == 10 ? "cannot be used: left as it is"
                                                 : "passwords cannot be opened"));
      // Renaming the camera without typing a password keeps the stored one.
      EXPECT_TRUE(p2p.EditCamera(kDoor, "Front door", kDoor, "admin", ""));
      EXPECT_EQ(p2p.AddCamera("New", "NEWW-000003-CCCCC", "admin", "new-pw", nullptr),
                c.canSaveNewPasswords);
      CameraListMgt addresses;
      addresses.selectP2PAll(false);
      EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->pwd, "");
      // The address itself changes here, and the sealed password has to move along with the row.
      EXPECT_TRUE(addresses.EditIpCamera("shed.lan", "Barn", "barn.lan", "81", "admin", ""));
    }
    if (c.key.empty()) {
      // A new key written here would sit where the lost one belongs, and the passwords sealed
      // afterwards would need a different key from the older ones.
      EXPECT_FALSE(std::filesystem::exists(keyPath())) << "no second key beside the lost one";
      EXPECT_TRUE(logMentions("is missing while passwords sealed with it are stored"));
    } else {
      EXPECT_EQ(contentsOf(keyPath()), c.key) << "the key file is left byte for byte";
    }
    // The same query as storedPasswords(), narrowed to the seeded camera, since the add above may
    // have put a second row into the P2P table.
    EXPECT_EQ(sqlite("SELECT pwd FROM ZEV_P2P_CAMERA_TBL WHERE did='DOOR-000001-AAAAA' UNION ALL "
                     "SELECT pwd FROM ZEV_ddns_CAMERA_TBL"),
              stored);
    EXPECT_EQ(sqlite("SELECT name FROM ZEV_P2P_CAMERA_TBL ORDER BY ID LIMIT 1"), "Front door\n");

    // With the right key put back, both passwords open again.
    ASSERT_TRUE(writeFileAtomically(keyPath(), rightKey));
    // A new list is needed: the passwords are opened while loading, and the earlier one loaded
    // them under the bad key.
    CameraListMgt p2p;
    p2p.selectP2PAll(true);
    EXPECT_EQ(p2p.GetCameraAtIndex(0)->pwd, kDoorPwd);
    if (c.key.empty()) {
      // Added while the key was missing: its password is asked for again, under the one key.
      ASSERT_EQ(p2p.GetCount(), 2);
      EXPECT_EQ(p2p.GetCameraAtIndex(1)->pwd, "");
      EXPECT_TRUE(
          p2p.EditCamera("NEWW-000003-CCCCC", "New", "NEWW-000003-CCCCC", "admin", "typed-again"));
      // Loads once more from the file, to show that the retyped password was stored and not just
      // held in memory.
      CameraListMgt reread;
      reread.selectP2PAll(true);
      EXPECT_EQ(reread.GetCameraAtIndex(1)->pwd, "typed-again");
      // With the last password retyped, no row is left that the key cannot open.
      EXPECT_FALSE(reread.PasswordsLocked());
    }
    CameraListMgt addresses;
    addresses.selectP2PAll(false);
    EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->pwd, kShedPwd);
    EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->ipaddr, "barn.lan");
    EXPECT_FALSE(addresses.PasswordsLocked());
  }
}

TEST_F(LocalDataFaultsTest, OpenKeyAndFoldersAreMadePrivate) {
  seedCameras();
  // Mode 0644 lets other users read the key and 0755 lets them list the folder. Loading must
  // narrow these to 0600 and 0700 and still open the password.
  chmod(keyPath().c_str(), 0644);
  chmod(m_docs.c_str(), 0755);
  CameraListMgt store;
  store.selectP2PAll(true);
  EXPECT_EQ(store.GetCameraAtIndex(0)->pwd, kDoorPwd);
  EXPECT_FALSE(store.PasswordsLocked());
  EXPECT_EQ(modeOf(keyPath()), 0600u);
  EXPECT_EQ(modeOf(m_docs), 0700u);
}

// A link in the key's place is not followed: its target's mode says nothing about the key.
TEST_F(LocalDataFaultsTest, AKeyFileThatIsALinkIsNotUsed) {
  seedCameras();
  const std::string target = m_docs + "/elsewhere.key";
  // The target is the right key, so the refusal below comes from the link and not from the
  // contents.
  std::filesystem::rename(keyPath(), target);
  chmod(target.c_str(), 0644);
  std::filesystem::create_symlink(target, keyPath());
  m_log.clear();
  CameraListMgt store;
  store.selectP2PAll(true);
  EXPECT_EQ(store.GetCameraAtIndex(0)->pwd, "");
  EXPECT_TRUE(store.PasswordsLocked());
  EXPECT_TRUE(logMentions("cannot be used: left as it is"));
  // chmod follows links, so narrowing the mode through keyPath() would have shown up here as 0600
  // on a file the store does not own.
  EXPECT_EQ(modeOf(target), 0644u);
  EXPECT_TRUE(std::filesystem::is_symlink(keyPath()));
}

// Rows are read by column name: a table of another version with a column in the middle shows
// every value where it belongs, and an edit keeps the sealed password and the other column.
TEST_F(LocalDataFaultsTest, ATableWithItsColumnsElsewhereIsReadAndEditedWithoutLoss) {
  // In the first table "model" sits between did and user. Read by position in the usual order, the
  // user would come out as "C6" and the password as "admin". The address table has its columns
  // reversed, and the picture table has an extra one before did.
  sqlite(
      "CREATE TABLE ZEV_P2P_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT, name text, did text, "
      "model text, user text, pwd text);"
      "CREATE TABLE ZEV_ddns_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT, pwd text, user "
      "text, port text, ip text, name text);"
      "CREATE TABLE ZEV_P2P_PICPATH_TABLE(ID INTEGER PRIMARY KEY AUTOINCREMENT, picpath text, "
      "width text, did text, pictime text);"
      "INSERT INTO ZEV_P2P_CAMERA_TBL(name,did,model,user,pwd) VALUES('Door','DOOR-000001-AAAAA',"
      "'C6','admin','door-pw');"
      "INSERT INTO ZEV_ddns_CAMERA_TBL(pwd,user,port,ip,name) VALUES('shed-pw','root','81',"
      "'shed.lan','Shed');"
      "INSERT INTO ZEV_P2P_PICPATH_TABLE(picpath,width,did,pictime) VALUES('a.jpg','640',"
      "'DOOR-000001-AAAAA','2024-05-01');");
  {
    CameraListMgt p2p;
    p2p.selectP2PAll(true);
    ASSERT_EQ(p2p.GetCount(), 1);
    CameraEntryPtr door = p2p.GetCameraAtIndex(0);
    EXPECT_EQ(door->name, "Door");
    EXPECT_EQ(door->did, "DOOR-000001-AAAAA");
    EXPECT_EQ(door->user, "admin");
    EXPECT_EQ(door->pwd, "door-pw");
    // The same password is passed again, so only the name is meant to change; the row must be
    // updated without touching a column this program does not know.
    EXPECT_TRUE(p2p.EditCamera(kDoor, "Front door", kDoor, "admin", "door-pw"));
    CameraListMgt addresses;
    addresses.selectP2PAll(false);
    CameraEntryPtr shed = addresses.GetIpCameraAtIndex(0);
    ASSERT_TRUE(shed);
    EXPECT_EQ(shed->name, "Shed");
    EXPECT_EQ(shed->ipaddr, "shed.lan");
    EXPECT_EQ(shed->port, "81");
    EXPECT_EQ(shed->user, "root");
    EXPECT_EQ(shed->pwd, "shed-pw");
    PicPathManagement pictures;
    EXPECT_EQ(pictures.GetTotalNumByIDAndDate(kDoor, "2024-05-01"), 1);
  }
  // Would be empty if the edit had replaced the row with one built from the known columns only.
  EXPECT_EQ(sqlite("SELECT model FROM ZEV_P2P_CAMERA_TBL"), "C6\n");
  CameraListMgt reread;
  reread.selectP2PAll(true);
  EXPECT_EQ(reread.GetCameraAtIndex(0)->name, "Front door");
  EXPECT_EQ(reread.GetCameraAtIndex(0)->user, "admin");
  EXPECT_EQ(reread.GetCameraAtIndex(0)->pwd, "door-pw");
}

// A file written by a newer version is listed as far as it reads and left byte for byte.
TEST_F(LocalDataFaultsTest, ADatabaseOfANewerVersionIsReadAndNeverWritten) {
  seedCameras();
  EXPECT_EQ(sqlite("PRAGMA user_version"), "1\n") << "the schema this program writes";
  {
    // The picture has to go in before the version is raised, because afterwards the insert is
    // refused and there would be nothing to count.
    PicPathManagement pictures;
    ASSERT_TRUE(pictures.InsertPicPath(kDoor, "2024-05-01", "a.jpg"));
  }
  // Only the version number changes; tables and key stay as this program made them, so any refusal
  // below is due to the number alone.
  sqlite("PRAGMA user_version=2");
  const std::string before = contentsOf(databasePath());
  m_log.clear();
  {
    CameraListMgt cameras;
    cameras.selectP2PAll(true);
    PicPathManagement pictures;
    RecPathManagement recordings;
    EXPECT_TRUE(cameras.NewerDatabase());
    EXPECT_TRUE(logMentions("was written by a newer version (schema 2, this one writes 1)"));
    ASSERT_EQ(cameras.GetCount(), 1);
    EXPECT_EQ(cameras.GetCameraAtIndex(0)->pwd, kDoorPwd);
    EXPECT_EQ(pictures.GetTotalNumByID(kDoor), 1);
    EXPECT_FALSE(cameras.AddCamera("New", "NEWW-000003-CCCCC", "admin", "new-pw", nullptr));
    // The results of this edit and the removal are not checked; the byte comparison at the end is
    // what shows that neither reached the file.
    cameras.EditCamera(kDoor, "Front door", kDoor, "admin", "other-pw");
    cameras.RemoveCamerea(kDoor);
    EXPECT_FALSE(pictures.InsertPicPath(kDoor, "2024-05-02", "b.jpg"));
    EXPECT_FALSE(recordings.InsertPath(kDoor, "2024-05-02", "b.rec"));
  }
  // Covers the opening as well: sealing, creating tables or setting the version would each change
  // bytes.
  EXPECT_EQ(contentsOf(databasePath()), before);
}

TEST_F(LocalDataFaultsTest, PlaintextPasswordsOfBothTablesAreSealedWhenTheFileOpens) {
  sqlite(
      "CREATE TABLE ZEV_P2P_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, did text, "
      "user text, pwd text);"
      "CREATE TABLE ZEV_ddns_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, ip "
      "text,port text, user text, pwd text);"
      "INSERT INTO ZEV_P2P_CAMERA_TBL(name,did,user,pwd) VALUES('Door','DOOR-1','admin','door-pw');"
      "INSERT INTO ZEV_ddns_CAMERA_TBL(name,ip,port,user,pwd) VALUES('Shed','s.lan','80','admin',"
      "'shed-pw');");
  {
    // Opening through one kind of list must seal the other table too, or the address passwords
    // would stay readable until somebody opened that list.
    CameraListMgt p2p;  // the P2P list only
    p2p.selectP2PAll(true);
  }
  for (const std::string& pwd : sqliteRows("SELECT pwd FROM ZEV_P2P_CAMERA_TBL UNION ALL "
                                           "SELECT pwd FROM ZEV_ddns_CAMERA_TBL"))
    EXPECT_EQ(pwd.rfind("sbx1:", 0), 0u) << pwd;
  // A search of the raw file, since a replaced plaintext could survive in unused page space after
  // the row itself is sealed.
  EXPECT_EQ(contentsOf(databasePath()).find("shed-pw"), std::string::npos);
  CameraListMgt addresses;
  addresses.selectP2PAll(false);
  EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->pwd, "shed-pw");
}

TEST_F(LocalDataFaultsTest, DamagedDatabaseIsSetAsideAndWhatCanBeReadIsKept) {
  // 300 cameras over many pages, and a snapshot row of the first and the last.
  const std::string tables =
      "CREATE TABLE ZEV_P2P_CAMERA_TBL(ID INTEGER PRIMARY KEY AUTOINCREMENT,name text, did text, "
      "user text, pwd text);"
      "CREATE TABLE ZEV_P2P_PICPATH_TABLE(ID INTEGER PRIMARY KEY AUTOINCREMENT, did text, "
      "pictime text, picpath text);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
      "INSERT INTO ZEV_P2P_CAMERA_TBL(name,did,user,pwd) SELECT printf('Camera %03d %s', i, "
      "hex(zeroblob(100))), printf('ORVL-%06d-AAAAA', i), 'admin', 'pw' || i FROM n;"
      "INSERT INTO ZEV_P2P_PICPATH_TABLE(did,pictime,picpath) VALUES"
      "('ORVL-000001-AAAAA','2024-05-01','a.jpg'),('ORVL-000300-AAAAA','2024-05-01','b.jpg');";
  // SQLite's default page size. The third case relies on it to hit one whole page and leave its
  // neighbours intact.
  constexpr size_t kPage = 4096;
  struct Case {
    const char* name;
    // Changes the file's bytes in memory; the result is written back before any store opens it.
    std::function<void(std::string&)> damage;
    // Whether the first and the last of the 300 cameras are expected to survive the damage.
    bool firstKept, lastKept;
  };
  // Overwriting everything leaves nothing to recover. Cutting the file in half loses the later
  // rows but keeps the early pages. The third case fills bytes 49152 to 53247, page 12 counted
  // from 0, so cameras in the middle may go while both ends remain.
  const Case cases[] = {
      {"other bytes", [](std::string& file) { file.assign(file.size(), 'x'); }, false, false},
      {"cut in half", [](std::string& file) { file.resize(file.size() / 2); }, true, false},
      {"one page overwritten in the middle",
       [](std::string& file) { file.replace(kPage * 12, kPage, std::string(kPage, '\xff')); }, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_docs);
    // The SQL tool writes the database directly here, before any store has run that could make the
    // folder.
    createFolder(m_docs);
    sqlite(tables);
    std::string damaged = contentsOf(databasePath());
    // Each name is padded with 200 zeros, so 300 rows spread over many pages. More than 16 pages
    // are needed for page 12 to exist and lie in the middle of the data; if the rows get shorter,
    // this stops the test.
    ASSERT_GT(damaged.size(), kPage * 16);
    c.damage(damaged);
    ASSERT_TRUE(writeFileAtomically(databasePath(), damaged));
    m_log.clear();

    CameraListMgt cameras;
    cameras.selectP2PAll(true);
    PicPathManagement pictures;
    // The copy is numbered. Two stores open the file in this round, yet only the first finds it
    // damaged, so no copy with number 2 may appear.
    const std::string aside = databasePath() + ".damaged-1";
    EXPECT_EQ(cameras.DamagedFileCopy(), aside);
    EXPECT_EQ(contentsOf(aside), damaged) << "the damaged file is kept byte for byte";
    EXPECT_TRUE(logMentions("is damaged: set aside as " + aside));
    EXPECT_FALSE(std::filesystem::exists(databasePath() + ".damaged-2"));
    // SQLite's own consistency check, run on the rebuilt file that now has the original name.
    EXPECT_EQ(sqlite("PRAGMA quick_check"), "ok\n");

    const int count = cameras.GetCount();
    EXPECT_EQ(count > 0, c.firstKept);
    // The count is tested first so that an empty list yields false instead of a null entry being
    // read. The first camera's password is "pw1", from 'pw' || 1.
    EXPECT_EQ(count > 0 && cameras.GetCameraAtIndex(0)->pwd == "pw1", c.firstKept);
    EXPECT_EQ(count > 0 && cameras.GetCameraAtIndex(count - 1)->did == "ORVL-000300-AAAAA",
              c.lastKept);
    // Both picture rows are expected even when the file is cut in half and camera 300 itself is
    // lost: its table is small and was created early, so it lies in the front part.
    EXPECT_EQ(pictures.GetTotalNumByID("ORVL-000001-AAAAA") +
                  pictures.GetTotalNumByID("ORVL-000300-AAAAA"),
              c.firstKept ? 2 : 0);
    // The new file works as any: a camera added now is there next time.
    EXPECT_TRUE(cameras.AddCamera("New", "NEWW-000999-ZZZZZ", "admin", "new-pw", nullptr));
  }
}

TEST_F(LocalDataFaultsTest, EditingToAnotherListedIdIsRefused) {
  // Two cameras of each kind, so that an edit can collide with a neighbour in its own table.
  CameraListMgt p2p;
  ASSERT_TRUE(p2p.AddCamera("A", "AAAA-000001-AAAAA", "admin", "pa", nullptr));
  ASSERT_TRUE(p2p.AddCamera("B", "BBBB-000002-BBBBB", "admin", "pb", nullptr));
  CameraListMgt addresses;
  ASSERT_TRUE(addresses.AddIpCamera("A", "a.lan", "80", "admin", "pa"));
  ASSERT_TRUE(addresses.AddIpCamera("B", "b.lan", "80", "admin", "pb"));
  struct Case {
    const char* name;
    // Captures the lists by reference and runs only in the loop below, so the cases act one after
    // another on the same stores.
    std::function<bool()> edit;
    bool accepted;
  };
  const Case cases[] = {
      {"P2P to the other's DID in other case",
       [&] { return p2p.EditCamera("AAAA-000001-AAAAA", "X", "bbbb-000002-bbbbb", "u", "p"); },
       false},
      {"address to the other's address",
       [&] { return addresses.EditIpCamera("a.lan", "X", "B.LAN", "81", "u", "p"); }, false},
      {"P2P to its own DID in other case",
       [&] { return p2p.EditCamera("AAAA-000001-AAAAA", "A", "aaaa-000001-aaaaa", "admin", "pa"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The third case shows that an entry does not count as its own duplicate: a new spelling of
    // its ID is accepted.
    EXPECT_EQ(c.edit(), c.accepted);
  }
  // No name reads "X", so the refused edits changed nothing, while the first camera has taken the
  // lower-case spelling.
  EXPECT_EQ(sqlite("SELECT name, did FROM ZEV_P2P_CAMERA_TBL; SELECT name, ip FROM "
                   "ZEV_ddns_CAMERA_TBL"),
            "A|aaaa-000001-aaaaa\nB|BBBB-000002-BBBBB\nA|a.lan\nB|b.lan\n");
  // The message quotes the ID as it was typed in the edit, not as the other camera stores it.
  EXPECT_TRUE(logMentions("已经存在did=bbbb-000002-bbbbb"));
}

TEST_F(LocalDataFaultsTest, ListsHandedOutNeverChange) {
  CameraListMgt addresses;
  ASSERT_TRUE(addresses.AddIpCamera("Shed", "shed.lan", "80", "admin", "pw"));
  // Taken before the picture and the new address arrive, so it must go on showing neither.
  CameraEntryPtr held = addresses.GetIpCameraAtIndex(0);
  auto picture = std::make_shared<const Image>(1, 1, std::vector<uint8_t>(4, 0));
  EXPECT_EQ(addresses.UpdateIpCameraImage("shed.lan", picture), 0);
  EXPECT_TRUE(addresses.EditIpCamera("shed.lan", "Barn", "barn.lan", "81", "admin", "pw2"));
  EXPECT_EQ(held->ipaddr, "shed.lan");
  EXPECT_EQ(held->img, nullptr);
  EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->ipaddr, "barn.lan");

  PicPathManagement pictures;
  ASSERT_TRUE(pictures.InsertPicPath(kDoor, "2024-05-01", "a.jpg"));
  ASSERT_TRUE(pictures.InsertPicPath(kDoor, "2024-05-02", "b.jpg"));
  // days is the outer list with one element per date, names the file list of a single date. The
  // calls after this change both levels: a file is added to a listed day, a day is added, and
  // another is emptied and removed.
  auto days = pictures.GetTotalPicDataArray(kDoor);
  auto names = pictures.GetTotalPathArray(kDoor, "2024-05-01");
  ASSERT_TRUE(pictures.InsertPicPath(kDoor, "2024-05-01", "c.jpg"));
  ASSERT_TRUE(pictures.InsertPicPath(kDoor, "2024-05-03", "d.jpg"));
  ASSERT_TRUE(pictures.RemovePicPath(kDoor, "2024-05-02", "b.jpg"));
  // Removing the last file leaves the date in place with nothing under it; dropping the date is a
  // separate call that comes afterwards.
  ASSERT_TRUE(pictures.RemoveEmptyDate(kDoor, "2024-05-02"));
  EXPECT_EQ(*names, std::vector<std::string>{"a.jpg"});
  ASSERT_EQ(days->size(), 2u);
  // Element 1 is 2024-05-02. The inner file list must be unchanged as well, so copying the outer
  // list while going on to edit shared inner ones would fail here.
  EXPECT_EQ(*(*days)[1].paths, std::vector<std::string>{"b.jpg"});
  // A fresh request shows the new state, with files in the order they were added.
  EXPECT_EQ(*pictures.GetTotalPathArray(kDoor, "2024-05-01"),
            (std::vector<std::string>{"a.jpg", "c.jpg"}));
  EXPECT_EQ(pictures.GetTotalPicDataArray(kDoor)->size(), 2u);  // 05-01 and 05-03
}

}  // namespace
}  // namespace orvella::test
