/*
 * Checks that a name which is not a plain path component is refused wherever it is used as a
 * camera ID, address, picture name or recording name, and that ordinary IDs still map to a folder
 * under the documents folder. Every refused name goes through the camera lists, the picture index
 * and the recording index, which work on one database and one documents folder. The victim files,
 * the lists and the table rows are looked at afterwards to show that nothing was deleted or
 * stored.
 */
#include "store/CameraFolder.h"

#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"
#include "tests/store/StoreFixture.h"

namespace orvella::test {
namespace {

class CameraFolderTest : public StoreFixture {};

// "a..b" has no separator and is still to be refused. The last entry needs its explicit length of
// 3: built from the literal alone, the string would end at the NUL and be plain "a".
const std::string kEscapes[] = {"../x", "a/../../b", "..",    ".",     ".hidden",
                                "x/y",  "/abs",      "a\\b",  "..\\x", "a..b",
                                "",     "a\nb",      "tab\t", "\x7f",  std::string("a\0b", 3)};

TEST_F(CameraFolderTest, IdsThatCouldLeaveTheDocumentsFolderAreRefusedEverywhere) {
  // Files a careless delete of Documents/<id> would reach.
  const std::string outside[] = {m_home.string() + "/x/victim", m_home.string() + "/b/victim",
                                 m_home.string() + "/victim", m_docs + "/a/victim"};
  for (const std::string& path : outside) writePicture(path);
  const std::string good = "GOOD-000001-AAAAA";

  CameraListMgt p2p;
  CameraListMgt addresses;
  PicPathManagement pictures;
  RecPathManagement recordings;
  ASSERT_TRUE(p2p.AddCamera("Good", good, "admin", "pw", nullptr));
  ASSERT_TRUE(addresses.AddIpCamera("Good", "10.1.1.1", "80", "admin", "pw"));
  // Gives the removals below a real row, so that one acting on a wrong ID or matching too widely
  // shows up in the final query.
  ASSERT_TRUE(pictures.InsertPicPath(good, "2024-05-01", "keep.jpg"));

  for (const std::string& id : kEscapes) {
    SCOPED_TRACE(::testing::PrintToString(id));
    EXPECT_FALSE(isSafePathComponent(id));
    EXPECT_FALSE(p2p.AddCamera("Bad", id, "admin", "pw", nullptr));
    EXPECT_FALSE(addresses.AddIpCamera("Bad", id, "80", "admin", "pw"));
    // The old key exists in both edits, so only the new ID or address can be the reason for the
    // refusal.
    EXPECT_FALSE(p2p.EditCamera(good, "Bad", id, "admin", "pw"));
    EXPECT_FALSE(addresses.EditIpCamera("10.1.1.1", "Bad", id, "80", "admin", "pw"));
    EXPECT_FALSE(pictures.InsertPicPath(id, "2024-05-01", "a.jpg"));
    // ID and date are good here, which leaves the file name as the one thing to refuse.
    EXPECT_FALSE(pictures.InsertPicPath(good, "2024-05-01", id));
    EXPECT_FALSE(recordings.InsertPath(id, "2024-05-01", "a.rec"));
    EXPECT_FALSE(recordings.InitInsertPath(good, "2024-05-01", id));
    EXPECT_FALSE(pictures.RemovePicPath(id, "2024-05-01", "keep.jpg"));
    EXPECT_FALSE(pictures.RemovePicPathByID(id));
    EXPECT_FALSE(recordings.RemovePathByID(id));
    EXPECT_FALSE(pictures.DeleteFileByID(id));
    EXPECT_FALSE(recordings.DeleteFileByName(good, id));
    EXPECT_FALSE(p2p.GetCameraSnapshotImage(id));
  }

  // Names of the store's own files are no camera folders either.
  for (const char* own : {"ZEV_P2P_CAMERA_DB", "ZEV_P2P_CAMERA_DB.key"}) {
    // Taken as a camera's folder, these paths are the database and its key: deleting one would
    // cost every camera or every stored password.
    EXPECT_FALSE(pictures.RemovePicPathByID(own));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_docs + "/" + own)) << own;
  }

  for (const std::string& path : outside) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(p2p.GetCameraAtIndex(0)->did, good);
  EXPECT_EQ(addresses.GetIpCameraAtIndex(0)->ipaddr, "10.1.1.1");
  // The dump has one line per row with columns joined by "|". The closing 0 shows that no refused
  // recording left a row.
  EXPECT_EQ(sqlite("SELECT did FROM ZEV_P2P_CAMERA_TBL; SELECT ip FROM ZEV_ddns_CAMERA_TBL;"
                   "SELECT did, picpath FROM ZEV_P2P_PICPATH_TABLE;"
                   "SELECT count(*) FROM ZEV_P2P_RECPATH_TABLE"),
            good + "\n10.1.1.1\n" + good + "|keep.jpg\n0\n");
}

TEST_F(CameraFolderTest, OrdinaryDidsAndAddressesNameFolders) {
  // Colons, spaces, inner single dots and multi-byte characters are all accepted, so the check
  // must not shrink to ASCII letters and digits.
  for (const char* id : {"ABCD-123456-EFGHI", "cam.example.lan", "192.168.1.10", "fe80::1",
                         "name with spaces", "カメラ"}) {
    EXPECT_TRUE(isSafePathComponent(id)) << id;
    EXPECT_EQ(cameraFolderPath(id), m_docs + "/" + id);
  }
}

}  // namespace
}  // namespace orvella::test
