// The photo album is an "Orvella" folder in the user's pictures folder as the desktop names it,
// and a saved picture takes the number above the highest one there, whatever else the folder holds.
#include "platform/foundation/PhotoAlbum.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Image.h"

namespace orvella {
namespace {

class PhotoAlbumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/orvella-album-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_home = folder;
    // Points both lookups, home and configuration, into the temporary folder, so the result does
    // not depend on the desktop settings of whoever runs the test.
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home + "/config").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(m_home); }
  std::string m_home;
};

TEST_F(PhotoAlbumTest, TheAlbumIsOrvellaInTheUserPicturesFolder) {
  struct Case {
    const char* name;
    const char* userDirs;  // nullptr: no user-dirs.dirs
    std::string album;
  };
  // Built inside the test because the expected paths need m_home, which SetUp fills in. A missing
  // file and a file without a pictures entry both fall back to Pictures.
  const Case cases[] = {
      {"no user-dirs file", nullptr, m_home + "/Pictures/Orvella"},
      {"below home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", m_home + "/Bilder/Orvella"},
      {"absolute, among other entries",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"/srv/photos\"\n",
       "/srv/photos/Orvella"},
      {"no pictures entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", m_home + "/Pictures/Orvella"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's file, so a case without one really has none. The answer changes
    // between cases, so the path must be worked out afresh on each call.
    std::filesystem::remove_all(m_home + "/config");
    if (c.userDirs) {
      ASSERT_TRUE(createFolder(m_home + "/config"));
      ASSERT_TRUE(writeFileAtomically(m_home + "/config/user-dirs.dirs", c.userDirs));
    }
    EXPECT_EQ(photoAlbumPath(), c.album);
  }
}

TEST_F(PhotoAlbumTest, ASavedPictureTakesTheNumberAboveTheHighest) {
  const std::string album = photoAlbumPath();
  ASSERT_TRUE(createFolder(album));
  // Only 2 and 41 count: IMG_9x.jpg is not a plain number and IMG_0100.png has another suffix. The
  // next numbers are therefore 42 and 43.
  for (const char* other : {"IMG_0002.jpg", "IMG_0041.jpg", "IMG_9x.jpg", "IMG_0100.png", "notes"})
    ASSERT_TRUE(writeFileAtomically(album + "/" + other, "x"));
  const Image picture(8, 8, std::vector<uint8_t>(8 * 8 * 4, 200));
  std::vector<bool> saved;
  saveImageToPhotoAlbum(picture, [&](bool ok) { saved.push_back(ok); });
  saveImageToPhotoAlbum(picture, [&](bool ok) { saved.push_back(ok); });
  // Nothing pumps a loop in between, so both callbacks must have run by the time the calls return.
  EXPECT_EQ(saved, (std::vector<bool>{true, true}));
  EXPECT_NE(Image::fromFile(album + "/IMG_0042.jpg"), nullptr);
  EXPECT_NE(Image::fromFile(album + "/IMG_0043.jpg"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(album + "/IMG_0001.jpg")) << "no gap is filled";
}

}  // namespace
}  // namespace orvella
