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
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

// Starts the program with its output in outPath (and its input from inPath, when given); its pid,
// or -1.
pid_t startProgram(const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& inPath = "") {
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
  return spawned == 0 ? pid : -1;
}

// The exit status of the started program, or -1 when it ended by a signal or had to be killed
// after limitSeconds.
int waitForProgram(pid_t pid, double limitSeconds) {
  if (pid < 0) return -1;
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

int runProgram(const std::vector<std::string>& args, const std::string& outPath,
               double limitSeconds, const std::string& inPath = "") {
  return waitForProgram(startProgram(args, outPath, inPath), limitSeconds);
}

std::string programPath() {
  const char* build = std::getenv("ORVELLA_BUILD_DIR");
  return build && *build ? std::string(build) + "/app/orvella" : std::string();
}

// A temporary folder of the test's own, removed with it.
struct TempFolder {
  std::string path;
  explicit TempFolder(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

struct Rgb {
  int r, g, b;
};

// x, y in the picture's bounds.

Rgb pixel(const orvella::Image& image, int x, int y) {
  const uint8_t* p = &image.rgba()[(static_cast<size_t>(y) * image.width() + x) * 4];
  return {p[0], p[1], p[2]};
}

// How many pixels of the first camera row's picture are coloured: the default picture is grey.
int colouredInFirstRow(const orvella::Image& screen) {
  int coloured = 0;
  for (int y = 116; y < 176; ++y) {
    for (int x = 8; x < 88; ++x) {
      const Rgb p = pixel(screen, x, y);
      coloured += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
    }
  }
  return coloured;
}

// Whether the headless picture at png shows the camera list with the camera's own picture; a
// picture being rewritten does not read.
bool showsCameraPicture(const std::string& png) {
  const orvella::ImagePtr screen = orvella::Image::fromFile(png);
  return screen && screen->width() == 320 && screen->height() == 480 &&
         colouredInFirstRow(*screen) > 100;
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
  // It runs until the camera's first picture shows, after the splash and the tabs, however long
  // a loaded machine takes; then a hang-up ends the run.
  const pid_t pid =
      startProgram({program, "--verbose", "--home", home, "--phone", "--headless", png,
                    "--interval", "0.5", "--seed-camera", std::string("Door,") + kDid + ",admin",
                    "--seed-password-file", passwordFile},
                   out);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 1200 && !showsCameraPicture(png); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, SIGHUP);
  const int status = waitForProgram(pid, 60);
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
  EXPECT_GT(colouredInFirstRow(*screen), 100) << "no camera picture in the list";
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

namespace {

// What --help lists: every "--name" and "-x" at the start of an option line, with the value it
// names ("DIR", "NAME,DID,USER"), or empty.
std::vector<std::pair<std::string, std::string>> listedOptions(const std::string& help) {
  std::vector<std::pair<std::string, std::string>> listed;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> spellings;
    std::string word, value;
    while (words >> word && word[0] == '-') {
      if (word.back() == ',') word.pop_back();
      spellings.push_back(word);
    }
    if (!word.empty() && word[0] != '-' && std::isupper(static_cast<unsigned char>(word[0])))
      value = word;
    for (const std::string& spelling : spellings) listed.emplace_back(spelling, value);
  }
  return listed;
}

// Each option --help lists, in each of its spellings, goes through the parser with a good value
// (before --version, which then answers): none is advertised and refused.
TEST(OrvellaProgramTest, EveryOptionTheHelpListsIsAccepted) {
  const std::string program = programPath();
  ASSERT_FALSE(program.empty());
  TempFolder folder("orvella-help");
  const std::string out = folder.path + "/output.txt", data = folder.path + "/data";
  ASSERT_EQ(runProgram({program, "--help"}, out, 30), 0);
  std::string help;
  orvella::readFile(out, help);
  const std::map<std::string, std::string> goodValues = {
      {"DIR", data},
      {"V", "7.0"},
      {"URL", "quorlavex://open"},
      {"FILE.png", folder.path + "/screen.png"},
      {"S", "0.5"},
      {"N", "1"},
      {"ADDRESS", "crash@example.org"},
      {"NAME,DID,USER", "Door,ORVL-000001-PNCH,admin"},
      {"NAME,HOST,PORT,USER", "Garage,127.0.0.1,8081,admin"},
      {"FILE", folder.path + "/password"},
  };
  const auto listed = listedOptions(help);
  std::set<std::string> spellings;
  for (const auto& [option, value] : listed) {
    SCOPED_TRACE(option);
    spellings.insert(option);
    std::vector<std::string> args{program, option};
    if (!value.empty()) {
      ASSERT_TRUE(goodValues.count(value)) << "a good value for " << value;
      args.push_back(goodValues.at(value));
    }
    // --help and --version answer by themselves; every other option before --version.
    if (option != "--version" && option != "--help" && option != "-h") args.push_back("--version");
    EXPECT_EQ(runProgram(args, out, 30), 0);
    std::string output;
    orvella::readFile(out, output);
    EXPECT_EQ(output.find("unknown option"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(data)) << "parsing writes nothing";
  }
  for (const char* expected : {"--home", "--phone", "--tablet", "-v", "--verbose", "-h", "--help",
                               "--version", "--seed-password-file", "--crash-mail"})
    EXPECT_TRUE(spellings.count(expected)) << expected << " missing from the help's options";
}

// A run that cannot work here ends with status 1 and one sentence on standard error that says why:
// before it writes anything when resources or a display are missing, after launching when the
// window does not open (a display that is not there, where SDL would fall back to drawing nowhere).
TEST(OrvellaProgramTest, ARunThatCannotStartSaysWhyInOneSentence) {
  const std::string program = programPath();
  ASSERT_FALSE(program.empty());
  TempFolder folder("orvella-refusal");
  const std::string empty = folder.path + "/empty", data = folder.path + "/data";
  std::filesystem::create_directory(empty);
  struct Case {
    const char* name;
    const char* variable;
    std::string value;
    bool headless;
    std::string says;
    bool launches;
  };
  const Case cases[] = {
      {"empty resource folder", "ORVELLA_RESOURCES", empty, true,
       "orvella: the resource folder " + empty + " is damaged", false},
      {"no resource folder", "ORVELLA_RESOURCES", folder.path + "/gone", true,
       "orvella: the resource folder " + folder.path + "/gone is missing", false},
      {"no display without --headless", "DISPLAY", "", false,
       "orvella: there is no display to open the window on", false},
      {"a display that is not there", "DISPLAY", ":9876", false,
       "orvella: cannot open the window: no display", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("ORVELLA_RESOURCES");
    std::filesystem::remove_all(data);
    if (!c.value.empty()) setenv(c.variable, c.value.c_str(), 1);
    std::vector<std::string> args{program, "--home", data, "--seconds", "5"};
    if (c.headless) args.insert(args.end(), {"--headless", folder.path + "/screen.png"});
    const std::string out = folder.path + "/output.txt";
    EXPECT_EQ(runProgram(args, out, 60), 1);
    std::string output;
    orvella::readFile(out, output);
    EXPECT_EQ(output.rfind(c.says, 0), 0u) << output;
    if (c.launches) {
      std::string log;
      orvella::readFile(data + "/orvella.log", log);
      EXPECT_NE(log.find("shell: no display"), std::string::npos) << "logged too: " << log;
    } else {
      EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
      EXPECT_FALSE(std::filesystem::exists(data)) << "a refused run writes nothing";
    }
  }
  unsetenv("DISPLAY");
  unsetenv("ORVELLA_RESOURCES");
}

// Without ORVELLA_HOME the log goes to the XDG state folder, each line behind its time; the next
// run keeps it as orvella.log.1. A hang-up (a closed terminal) ends a run as orderly as Ctrl-C.
TEST(OrvellaProgramTest, TheLogOfTheRunBeforeIsKeptAndAHangUpEndsInOrder) {
  const std::string program = programPath();
  ASSERT_FALSE(program.empty());
  TempFolder folder("orvella-log");
  unsetenv("ORVELLA_HOME");
  setenv("XDG_DATA_HOME", (folder.path + "/data").c_str(), 1);
  setenv("XDG_STATE_HOME", (folder.path + "/state").c_str(), 1);
  const std::string log = folder.path + "/state/orvella/orvella.log";
  const std::string png = folder.path + "/screen.png", out = folder.path + "/output.txt";
  const std::vector<std::string> args{program, "--headless", png, "--interval", "0.1"};

  std::vector<std::string> firstArgs = args;
  firstArgs.insert(firstArgs.end(), {"--seconds", "0.2"});
  ASSERT_EQ(runProgram(firstArgs, out, 60), 0);
  std::string first;
  ASSERT_TRUE(orvella::readFile(log, first));
  EXPECT_NE(first.find("P2PVersion"), std::string::npos) << first;
  const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} .+)");
  std::istringstream lines(first);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
  EXPECT_FALSE(std::filesystem::exists(folder.path + "/data/orvella/orvella.log"));

  std::filesystem::remove(png);
  const pid_t second = startProgram(args, out);
  // Its first picture: the run is under way.
  for (int i = 0; i < 600 && !std::filesystem::exists(png); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(second, SIGHUP);
  EXPECT_EQ(waitForProgram(second, 60), 0) << "a hang-up ends the run, not the process";
  std::string kept, secondLog;
  ASSERT_TRUE(orvella::readFile(log + ".1", kept));
  EXPECT_EQ(kept, first);
  ASSERT_TRUE(orvella::readFile(log, secondLog));
  EXPECT_NE(secondLog.find("applicationWillTerminate"), std::string::npos) << secondLog;
}

}  // namespace
