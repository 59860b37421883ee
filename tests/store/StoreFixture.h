#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Image.h"
#include "platform/foundation/Log.h"

namespace orvella::test {

// A private ORVELLA_HOME per test, the sqlite3 command-line tool on the database file, and the
// log lines of the test.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_home = std::filesystem::temp_directory_path() /
             ("orvella-store-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(m_home);
    setenv("ORVELLA_HOME", m_home.c_str(), 1);
    m_docs = documentsPath();
    setLogSink([this](const std::string& line) { m_log.push_back(line); });
  }
  void TearDown() override {
    setLogSink(nullptr);
    std::filesystem::remove_all(m_home);
  }

  std::string databasePath() const { return m_docs + "/ZEV_P2P_CAMERA_DB"; }

  // Runs sql through the sqlite3 tool on the database file; its output, rows one per line.
  std::string sqlite(const std::string& sql) {
    std::string script = m_home.string() + "/script.sql";
    std::ofstream(script) << sql << "\n";
    std::string command = "sqlite3 -batch '" + databasePath() + "' < '" + script + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
      EXPECT_EQ(pclose(pipe), 0) << output;
    }
    std::filesystem::remove(script);
    return output;
  }

  std::vector<std::string> sqliteRows(const std::string& sql) {
    std::vector<std::string> rows;
    std::istringstream lines(sqlite(sql));
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }

  // A small real JPEG picture at path, its folders made as the application makes them.
  static void writePicture(const std::string& path) {
    createFolder(std::filesystem::path(path).parent_path().string());
    std::vector<uint8_t> rgba(8 * 8 * 4, 200);
    ASSERT_TRUE(writeFileAtomically(path, Image(8, 8, rgba).toJPEG(0.8)));
  }

  static std::string contentsOf(const std::string& path) {
    std::string bytes;
    readFile(path, bytes);
    return bytes;
  }

  static mode_t modeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
  }

  bool logMentions(const std::string& text) const {
    for (const std::string& line : m_log) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path m_home;
  std::string m_docs;
  std::vector<std::string> m_log;
};

}  // namespace orvella::test
