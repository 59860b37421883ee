/*
 * Checks the documents folder, the permissions and contents of files written there, and a JPEG
 * round trip. Before each test the fixture points ORVELLA_HOME at a temporary path of its own, and
 * afterwards it deletes whatever was made there.
 */
#include "platform/foundation/Documents.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/Image.h"

namespace orvella {
namespace {

class DocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    m_home = std::filesystem::temp_directory_path() / ("orvella-docs-" + std::to_string(getpid()));
    // Clears what an earlier run may have left and does not create the folder, so the code under
    // test has to.
    std::filesystem::remove_all(m_home);
    setenv("ORVELLA_HOME", m_home.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(m_home); }
  std::filesystem::path m_home;
};

// Keeps the nine permission bits. If stat fails the zeroed struct gives 0, which matches none of
// the expected modes.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST_F(DocumentsTest, FoldersAre0700AndFiles0600) {
  std::string docs = documentsPath();
  EXPECT_EQ(docs, m_home.string() + "/Documents");
  EXPECT_EQ(modeOf(docs), 0700u);
  EXPECT_EQ(modeOf(m_home.string()), 0700u);

  std::string file = docs + "/a";
  // The explicit length keeps the zero byte in the string, so the read back shows that contents
  // are not cut there.
  ASSERT_TRUE(writeFileAtomically(file, std::string("x\0y", 3)));
  EXPECT_EQ(modeOf(file), 0600u);
  std::string back;
  ASSERT_TRUE(readFile(file, back));
  EXPECT_EQ(back, std::string("x\0y", 3));
  EXPECT_FALSE(readFile(docs + "/missing", back));
  EXPECT_FALSE(writeFileAtomically(docs + "/no/such/folder/f", "x"));
}

TEST_F(DocumentsTest, JpegRoundTripKeepsSizeAndRoughColour) {
  std::vector<uint8_t> red(16 * 8 * 4);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 250, red[i + 3] = 255;
  std::string jpeg = Image(16, 8, red).toJPEG(1.0);
  ImagePtr back = Image::fromJPEG(jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 16);
  EXPECT_EQ(back->height(), 8);
  // JPEG is lossy, so each channel may be off by up to 8.
  EXPECT_NEAR(back->rgba()[0], 250, 8);
  EXPECT_NEAR(back->rgba()[1], 0, 8);
  EXPECT_FALSE(Image::fromJPEG("not a jpeg"));
}

}  // namespace
}  // namespace orvella
