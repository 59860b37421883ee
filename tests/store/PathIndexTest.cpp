/*
 * Runs one set of cases against both the picture store and the recording store, which list file
 * names by camera and day over one SQLite table each. Snapshots and Recordings map a common set of
 * static calls onto each store's own method names, and the typed suite builds each case once per
 * kind. Results are checked from two sides: through the store's queries, and through rows(), which
 * reads the table with the command-line tool. Stores are created inside the test bodies, after
 * SetUp has pointed ORVELLA_HOME at a private folder.
 */
#include "store/PicPathManagement.h"
#include "store/RecPathManagement.h"

#include <type_traits>

#include "tests/store/StoreFixture.h"

namespace orvella::test {
namespace {

// The twin stores behind one face, so each case runs on both.
struct Snapshots {
  using Store = PicPathManagement;
  static constexpr const char* table = "ZEV_P2P_PICPATH_TABLE";
  static constexpr const char* fileColumn = "picpath";
  // Tells whether GetFirstPathByID moves past a day that has lost its files. With 2024-05-01
  // emptied and second.jpg on 2024-05-02, pictures give second.jpg while recordings give no path.
  static constexpr bool firstPathSkipsEmptyDays = true;
  static bool insert(Store& s, const std::string& id, const std::string& d, const std::string& n) {
    return s.InsertPicPath(id, d, n);
  }
  static bool remove(Store& s, const std::string& id, const std::string& d, const std::string& n) {
    return s.RemovePicPath(id, d, n);
  }
  static bool removeCamera(Store& s, const std::string& id) { return s.RemovePicPathByID(id); }
  // The result is tested before it is dereferenced: a camera the store does not know gives a null
  // list, not an empty one.
  static auto days(Store& s, const std::string& id) { return s.GetTotalPicDataArray(id); }
  static PathSummary summary(Store& s, const std::string& id) {
    return s.GetPicCountAndFirstPicByID(id);
  }
  static void setImage(Store& s, const std::string& id, const ImagePtr& image) {
    s.updateImgByDID(image, id);
  }
};

struct Recordings {
  using Store = RecPathManagement;
  static constexpr const char* table = "ZEV_P2P_RECPATH_TABLE";
  static constexpr const char* fileColumn = "path";
  static constexpr bool firstPathSkipsEmptyDays = false;
  static bool insert(Store& s, const std::string& id, const std::string& d, const std::string& n) {
    return s.InsertPath(id, d, n);
  }
  static bool remove(Store& s, const std::string& id, const std::string& d, const std::string& n) {
    return s.RemovePath(id, d, n);
  }
  static bool removeCamera(Store& s, const std::string& id) { return s.RemovePathByID(id); }
  static auto days(Store& s, const std::string& id) { return s.GetTotalDataArray(id); }
  static PathSummary summary(Store& s, const std::string& id) {
    return s.GetSumAndFirstPicByID(id);
  }
  static void setImage(Store& s, const std::string& id, const ImagePtr& image) {
    s.UpdateImageByID(id, image);
  }
};

template <typename Kind>
typename Kind::Store& storeOf(PicPathManagement& pictures, RecPathManagement& recordings) {
  // This has to be if constexpr: the two branches return references to unrelated types, so the one
  // not chosen must be discarded or the template would not compile.
  if constexpr (std::is_same_v<Kind, Snapshots>) {
    return pictures;
  } else {
    return recordings;
  }
}

template <typename Kind>
class PathIndexTest : public StoreFixture {
 protected:
  // Gives one line per row with the fields split by '|', in ID order so that a whole table can be
  // compared as one string. A table without rows gives "".
  std::string rows() {
    return sqlite(std::string("SELECT did, pictime, ") + Kind::fileColumn + " FROM " + Kind::table +
                  " ORDER BY ID");
  }
};

using Kinds = ::testing::Types<Snapshots, Recordings>;
TYPED_TEST_SUITE(PathIndexTest, Kinds);

constexpr char kCam[] = "CAMM-000001-AAAAA";

TYPED_TEST(PathIndexTest, FirstFileMakesTheCameraAndDayAndCaseOnlyRepeatsAreRefused) {
  typename TypeParam::Store store;
  EXPECT_EQ(TypeParam::summary(store, kCam).sum, 0);
  EXPECT_FALSE(TypeParam::days(store, kCam));

  EXPECT_TRUE(TypeParam::insert(store, kCam, "2024-05-01", "a_001.jpg"));
  // Held across the inserts below. The second day must appear only in a list fetched later, so
  // this one stays at size 1 while the fresh one has 2.
  auto days = TypeParam::days(store, kCam);
  ASSERT_TRUE(days);
  ASSERT_EQ(days->size(), 1u);
  EXPECT_EQ(days->front().date, "2024-05-01");
  EXPECT_EQ(TypeParam::summary(store, kCam).sum, 1);

  // Names are compared without case, but only within one camera and day. A_001.JPG repeats
  // a_001.jpg on 2024-05-01 and is refused, yet it is new on 2024-05-02, and a_001.jpg is new for
  // the other camera. That leaves kCam with two files, one on each day.
  EXPECT_FALSE(TypeParam::insert(store, kCam, "2024-05-01", "A_001.JPG"));
  EXPECT_TRUE(TypeParam::insert(store, kCam, "2024-05-02", "A_001.JPG"));
  EXPECT_TRUE(TypeParam::insert(store, "OTHR-000002-BBBBB", "2024-05-01", "a_001.jpg"));
  EXPECT_EQ(store.GetTotalNumByID(kCam), 2);
  EXPECT_EQ(store.GetTotalNumByIDAndDate(kCam, "2024-05-01"), 1);
  EXPECT_EQ(days->size(), 1u) << "a list handed out never changes";
  EXPECT_EQ(TypeParam::days(store, kCam)->size(), 2u);
  EXPECT_EQ(this->rows(),
            "CAMM-000001-AAAAA|2024-05-01|a_001.jpg\nCAMM-000001-AAAAA|2024-05-02|A_001.JPG\n"
            "OTHR-000002-BBBBB|2024-05-01|a_001.jpg\n");

  // One RGBA pixel, hence four bytes. The summary must hand back this very pointer, and setting it
  // must not change the file count.
  auto picture = std::make_shared<const Image>(1, 1, std::vector<uint8_t>(4, 0));
  TypeParam::setImage(store, kCam, picture);
  EXPECT_EQ(TypeParam::summary(store, kCam).img, picture);
  EXPECT_EQ(TypeParam::summary(store, kCam).sum, 2);
  EXPECT_FALSE(TypeParam::summary(store, "OTHR-000002-BBBBB").img);
}

TYPED_TEST(PathIndexTest, RemovingTheOnlyFileOfADayLeavesTheDayEmpty) {
  typename TypeParam::Store store;
  ASSERT_TRUE(TypeParam::insert(store, kCam, "2024-05-01", "first.jpg"));
  ASSERT_TRUE(TypeParam::insert(store, kCam, "2024-05-02", "second.jpg"));
  ASSERT_TRUE(TypeParam::insert(store, kCam, "2024-05-02", "third.jpg"));
  // Only first.jpg exists on disk. The other two names are just rows, which the last removal in
  // this test depends on.
  StoreFixture::writePicture(this->m_docs + "/" + kCam + "/first.jpg");

  // Where the file system tells case apart, first.jpg goes only if the store deletes by the
  // spelling it has listed, not by the one passed in.
  EXPECT_TRUE(TypeParam::remove(store, kCam, "2024-05-01", "FIRST.JPG"));  // case ignored
  EXPECT_FALSE(std::filesystem::exists(this->m_docs + "/" + kCam + "/first.jpg"));
  // A second removal finds nothing listed. The next call names a listed file under the wrong day,
  // which must not match either.
  EXPECT_FALSE(TypeParam::remove(store, kCam, "2024-05-01", "first.jpg"));
  EXPECT_FALSE(TypeParam::remove(store, kCam, "2024-05-09", "second.jpg"));

  // The emptied day keeps its place at the front of the list, so callers must expect days with a
  // count of 0 and no first path.
  auto days = TypeParam::days(store, kCam);
  ASSERT_EQ(days->size(), 2u);
  EXPECT_EQ(days->front().date, "2024-05-01");
  EXPECT_EQ(store.GetTotalNumByIDAndDate(kCam, "2024-05-01"), 0);
  EXPECT_FALSE(store.GetFirstPathByIDAndDate(kCam, "2024-05-01"));
  EXPECT_EQ(store.GetFirstPathByIDAndDate(kCam, "2024-05-02"), "second.jpg");
  if (TypeParam::firstPathSkipsEmptyDays) {
    EXPECT_EQ(store.GetFirstPathByID(kCam), "second.jpg");
  } else {
    EXPECT_FALSE(store.GetFirstPathByID(kCam));
  }
  EXPECT_EQ(this->rows(),
            "CAMM-000001-AAAAA|2024-05-02|second.jpg\n"
            "CAMM-000001-AAAAA|2024-05-02|third.jpg\n");
  // A missing file is no failure.
  EXPECT_TRUE(TypeParam::remove(store, kCam, "2024-05-02", "third.jpg"));
}

TYPED_TEST(PathIndexTest, LoadingKeepsRowOrderAndOneOfEachRepeatedName) {
  {
    typename TypeParam::Store create;  // makes the table as the application does
  }
  std::string insert = std::string("INSERT INTO ") + TypeParam::table + "(did,pictime," +
                       TypeParam::fileColumn + ") VALUES ";
  // Five rows belong to CAMB. On 2024-05-02 it has b1, b1, B1 and b3, which load as b1 and b3: the
  // first spelling stays and later repeats are skipped. 2024-05-01 has b2 and comes second,
  // because days follow the order of the rows and not the dates.
  this->sqlite(insert +
               "('CAMB','2024-05-02','b1'),('CAMA','2024-05-03','a1'),('CAMB','2024-05-02','b1'),"
               "('CAMB','2024-05-01','b2'),('CAMB','2024-05-02','B1'),('CAMB','2024-05-02','b3'),"
               "('../x','2024-05-01','x1'),('CAMA','2024-05-03','../a2');");
  // Created after the rows were written from outside, so whatever it lists has come from the
  // table.
  typename TypeParam::Store store;
  auto days = TypeParam::days(store, "CAMB");
  ASSERT_TRUE(days);
  ASSERT_EQ(days->size(), 2u);
  EXPECT_EQ((*days)[0].date, "2024-05-02");
  EXPECT_EQ(*(*days)[0].paths, (std::vector<std::string>{"b1", "b3"}));
  EXPECT_EQ(*(*days)[1].paths, (std::vector<std::string>{"b2"}));
  // CAMA has two rows, but ../a2 would lead out of the camera's folder and is not listed, which
  // leaves a1.
  EXPECT_EQ(store.GetTotalNumByID("CAMA"), 1);
  EXPECT_EQ(store.GetTotalNumByID("../x"), 0) << "a row naming no camera folder is not listed";
}

// Both stores keep a camera's files in the same folder, so removing the camera from either one
// takes the other's files too, while the other's rows stay until it is asked itself.
TYPED_TEST(PathIndexTest, RemovingACameraDeletesItsFolderForBothStores) {
  PicPathManagement pictures;
  RecPathManagement recordings;
  const std::string folder = this->m_docs + "/" + kCam;
  ASSERT_TRUE(pictures.InsertPicPath(kCam, "2024-05-01", "p.jpg"));
  ASSERT_TRUE(recordings.InsertPath(kCam, "2024-05-01", "r.rec"));
  ASSERT_TRUE(pictures.InsertPicPath("KEEP-000002-BBBBB", "2024-05-01", "k.jpg"));
  // No row names snapshot.jpg or sub/deeper.jpg. They show that the folder goes as a whole, not
  // file by file from the list.
  for (const char* name : {"p.jpg", "r.rec", "snapshot.jpg", "sub/deeper.jpg"})
    StoreFixture::writePicture(folder + "/" + name);
  StoreFixture::writePicture(this->m_docs + "/KEEP-000002-BBBBB/k.jpg");

  // The store under test goes first; the other then finds its files gone.
  auto& mine = storeOf<TypeParam>(pictures, recordings);
  EXPECT_TRUE(TypeParam::removeCamera(mine, kCam));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(this->m_docs + "/KEEP-000002-BBBBB/k.jpg"));
  EXPECT_TRUE(this->logMentions(std::string("DeleteFileByID did: ") + kCam));
  const bool snapshots = std::is_same_v<TypeParam, Snapshots>;
  // rows() reads only the table of the kind under test. The picture table still holds the KEEP
  // camera, while the recording table held nothing but kCam.
  EXPECT_EQ(this->rows(), snapshots ? "KEEP-000002-BBBBB|2024-05-01|k.jpg\n" : "");

  // The result follows the listing and not the disk: the folder is already gone, yet this removal
  // succeeds. The later one on the first store fails because the camera is no longer listed there.
  bool second = snapshots ? recordings.RemovePathByID(kCam) : pictures.RemovePicPathByID(kCam);
  EXPECT_TRUE(second) << "the other store still listed the camera";
  EXPECT_EQ(pictures.GetTotalNumByID(kCam) + recordings.GetTotalNumByID(kCam), 0);
  EXPECT_EQ(this->sqlite("SELECT count(*) FROM ZEV_P2P_PICPATH_TABLE WHERE did='CAMM-000001-AAAAA';"
                         "SELECT count(*) FROM ZEV_P2P_RECPATH_TABLE"),
            "0\n0\n");
  EXPECT_FALSE(TypeParam::removeCamera(mine, kCam));
  // The same file name can be added again afterwards.
  EXPECT_TRUE(TypeParam::insert(mine, kCam, "2024-05-01", "p.jpg"));
}

}  // namespace
}  // namespace orvella::test
