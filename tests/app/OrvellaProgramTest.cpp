// The orvella program itself, headless, against a simulated camera in this test's process: the
// screen it writes is the camera list tab with the camera's picture, and its output never holds the
// camera's password.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Image.h"
#include "sim/CamSim.h"
#include "store/CameraListMgt.h"

extern char** environ;

namespace {

constexpr const char* kDid = "ORVL-000001-PNCH";
constexpr const char* kPwd = "Kp4-unshown?";

// Runs the program with its output in outPath (and its input from inPath, when given); its exit
// status, or -1 when it had to be killed after limitSeconds.
int runProgram(const std::vector<std::string>& args, const std::string& outPath,
               double limitSeconds, const std::string& inPath = "") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (!inPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
  int r, g, b;
};

// x, y in the picture's bounds.

Rgb pixel(const orvella::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
  return {p[0], p[1], p[2]};
}

TEST(OrvellaProgramTest, HeadlessShowsTheCameraListTabAndKeepsThePasswordOutOfItsOutput) {
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  ASSERT_TRUE(build && *build);
  const std::string program = std::string(build) + "/app/orvella";
  ASSERT_TRUE(std::filesystem::exists(program));

  orvella::SimConfig config;
  config.servers.resize(3);
  orvella::DeviceConfig device;
  device.did = kDid;
  device.punch = true;
  config.devices = {device};
  orvella::CameraConfig camera;
  camera.did = kDid;
  camera.pwd = kPwd;
  config.cameras = {camera};
  orvella::CamSim sim(config);
  ASSERT_TRUE(sim.ok());

  char folder[] = "/tmp/orvella-program-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string home = folder;
  const std::string png = home + "/screen.png";
  const std::string out = home + "/output.txt";
  const std::string passwordFile = home + "/password";
  ASSERT_TRUE(orvella::writeFileAtomically(passwordFile, std::string(kPwd) + "\n"));
  // Long enough for the splash, the tabs and the camera's first picture, even under sanitizers.
  const int status =
      runProgram({program, "--verbose", "--home", home, "--phone", "--headless", png, "--interval",
                  "0.5", "--seconds", "12", "--seed-camera", std::string("Door,") + kDid + ",admin",
                  "--seed-password-file", passwordFile},
                 out, 120);
  std::string output;
  orvella::readFile(out, output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find(kPwd), std::string::npos) << output;

  orvella::ImagePtr screen = orvella::Image::fromFile(png);
  ASSERT_TRUE(screen) << output;
  ASSERT_EQ(screen->width(), 320);
  ASSERT_EQ(screen->height(), 480);
  // The tab bar: dark across the bottom, its first tab (the camera list) lit as the selected one.
  for (int y : {445, 476}) {
    for (int x : {85, 165, 245, 315}) {
      const Rgb p = pixel(*screen, x, y);
      EXPECT_LT(std::max({p.r, p.g, p.b}), 70) << x << "," << y;
    }
  }
  EXPECT_GT(pixel(*screen, 5, 445).r, pixel(*screen, 245, 445).r + 15);
  // Above it the camera list's grey add button, the whole list below the status bar: its blue bar
  // ends at 64.
  const Rgb add = pixel(*screen, 100, 418);
  EXPECT_TRUE(add.g > 200 && add.g < 245) << add.g;
  const Rgb bar = pixel(*screen, 160, 55);
  EXPECT_GT(bar.b, bar.r + 80);
  EXPECT_EQ(pixel(*screen, 300, 70).g, 255);
  // The camera's row shows the picture its session fetched.
  int coloured = 0;
  for (int y = 116; y < 176; ++y) {
    for (int x = 8; x < 88; ++x) {
      const Rgb p = pixel(*screen, x, y);
      coloured += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
    }
  }
  EXPECT_GT(coloured, 100) << "no camera picture in the list";
  std::filesystem::remove_all(home);
}

TEST(OrvellaProgramTest, SeedPasswordsComeFromAPrivateFileOrStandardInputOnly) {
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  ASSERT_TRUE(build && *build);
  const std::string program = std::string(build) + "/app/orvella";
  char folder[] = "/tmp/orvella-seed-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string home = folder;
  const std::string privateFile = home + "/private", openFile = home + "/open";
  ASSERT_TRUE(orvella::writeFileAtomically(privateFile, std::string(kPwd) + "\nnot this line"));
  ASSERT_TRUE(orvella::writeFileAtomically(openFile, kPwd));
  chmod(openFile.c_str(), 0644);
  const std::string seed = std::string("Door,") + kDid + ",admin";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    bool seeds;
  };
  const Case cases[] = {
      {"private file", {"--seed-camera", seed, "--seed-password-file", privateFile}, "", true},
      {"standard input", {"--seed-camera", seed, "--seed-password-file", "-"}, privateFile, true},
      {"file others can read",
       {"--seed-camera", seed, "--seed-password-file", openFile},
       "",
       false},
      {"password as an argument", {"--seed-camera", seed + "," + kPwd}, "", false},
      {"no password file", {"--seed-camera", seed}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = home + "/data";
    std::filesystem::remove_all(data);
    std::vector<std::string> args{program,     "--home", data, "--headless", home + "/screen.png",
                                  "--seconds", "0.2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string out = home + "/output.txt";
    const int status = runProgram(args, out, 60, c.input);
    std::string output;
    orvella::readFile(out, output);
    EXPECT_EQ(status, c.seeds ? 0 : 2) << output;
    EXPECT_EQ(output.find(kPwd), std::string::npos) << output;
    EXPECT_EQ(std::filesystem::exists(data), c.seeds) << "a refused run writes nothing";
    setenv("ORVELLA_HOME", data.c_str(), 1);
    CameraListMgt store;
    store.selectP2PAll(true);
    ASSERT_EQ(store.GetCount(), c.seeds ? 1 : 0);
    if (c.seeds) EXPECT_EQ(store.GetCameraAtIndex(0)->pwd, kPwd);
  }
  std::filesystem::remove_all(home);
}

// Bad values are usage errors at once; help and version answer on standard output.
TEST(OrvellaProgramTest, OptionsAreCheckedBeforeAnythingRuns) {
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  ASSERT_TRUE(build && *build);
  const std::string program = std::string(build) + "/app/orvella";
  char folder[] = "/tmp/orvella-options-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string home = folder, data = home + "/data", out = home + "/output.txt";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"--help"}, 0, "--seed-password-file FILE"},
      {{"-h"}, 0, "ORVELLA_HOME"},
      {{"--version"}, 0, "orvella "},
      {{"--seconds", "abc"}, 2, "--seconds wants a number of seconds, not 'abc'"},
      {{"--seconds", "-1"}, 2, "--seconds wants"},
      {{"--interval", "0"}, 2, "--interval wants"},
      {{"--system-version", "seven"}, 2, "--system-version wants"},
      {{"--seconds"}, 2, "--seconds wants a value"},
      {{"--colour"}, 2, "unknown option '--colour'"},
      {{"stray"}, 2, "unexpected argument 'stray'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args{program, "--home", data, "--headless", home + "/s.png"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(runProgram(args, out, 30), c.status);
    std::string output;
    orvella::readFile(out, output);
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is written";
  }
  std::filesystem::remove_all(home);
}

}  // namespace
