// Start-up load of the stores and the cost of indexing snapshots, on a real database file in a
// temporary ORVELLA_HOME.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "store/CameraListMgt.h"
#include "store/PicPathManagement.h"
#include "store/SqliteConnection.h"
#include "store/SqliteStatement.h"
#include "store/SqliteTransaction.h"

namespace {

// Times the stores against a database built afresh for each benchmark run. A TemporaryHome must
// exist before a store or connection is opened, because it sets the variable that points them at
// the scratch folder. The load case fills the tables outside the timed loop and then opens new
// stores in each round, while the insert case keeps one store open and lets its table grow.
constexpr int kCameras = 20;

std::string cameraId(int camera) { return "BENC-" + std::to_string(100000 + camera) + "-AAAAA"; }

// Owns the scratch folder. Declare it first in a benchmark: locals are destroyed in reverse order,
// so the stores are gone before the folder is removed.
class TemporaryHome {
 public:
  explicit TemporaryHome(const char* name)
      : m_path(std::filesystem::temp_directory_path() /
               (std::string("orvella-bench-") + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(m_path);
    setenv("ORVELLA_HOME", m_path.c_str(), 1);
    orvella::setLogSink([](const std::string&) {});  // the stores log every loaded row
  }
  ~TemporaryHome() { std::filesystem::remove_all(m_path); }

 private:
  std::filesystem::path m_path;
};

// 20 cameras and `rows` snapshot rows spread over them and over 30 days.
void fillDatabase(int rows) {
  {
    CameraListMgt cameras;
    for (int c = 0; c < kCameras; ++c)
      cameras.AddCamera("Camera " + std::to_string(c), cameraId(c), "admin", "password", nullptr);
    // Constructed for its side effect alone: the inserts below need the snapshot table to be
    // there.
    PicPathManagement makeTable;
  }
  orvella::SqliteConnection db;
  db.open(orvella::documentsPath() + "/ZEV_P2P_CAMERA_DB");
  // One transaction for all rows; otherwise SQLite would commit each insert separately, which
  // makes filling far slower.
  orvella::SqliteTransaction transaction(db);
  for (int i = 0; i < rows; ++i) {
    // Cameras take turns and the day moves on after each full turn: row 45 goes to camera 5 on day
    // 12.
    int camera = i % kCameras;
    std::string day = "2024-05-" + std::to_string(10 + (i / kCameras) % 30);
    orvella::SqliteStatement insert(
        db, "INSERT INTO ZEV_P2P_PICPATH_TABLE(did,pictime,picpath) VALUES(?,?,?)");
    insert.run(cameraId(camera), day, "snap_" + std::to_string(i) + ".jpg");
  }
  transaction.commit();
}

void BM_LoadCamerasAndSnapshots(benchmark::State& state) {
  TemporaryHome home("load");
  const int rows = static_cast<int>(state.range(0));
  fillDatabase(rows);
  for (auto _ : state) {
    CameraListMgt cameras;
    cameras.selectP2PAll(true);
    PicPathManagement pictures;
    // Holds only when rows is a multiple of kCameras: 20000 rows give camera 0 exactly 1000, but
    // 20001 would give it 1001.
    if (cameras.GetCount() != kCameras || pictures.GetTotalNumByID(cameraId(0)) != rows / kCameras)
      state.SkipWithError("load incomplete");
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadCamerasAndSnapshots)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Insert1000Snapshots(benchmark::State& state) {
  TemporaryHome home("insert");
  PicPathManagement pictures;
  // Runs on across rounds, so no file name repeats. Number 1234 goes to camera 14 on day 12, as
  // the day changes every 500 inserts.
  int next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i, ++next) {
      std::string day = "2024-06-" + std::to_string(10 + next / 500 % 20);
      if (!pictures.InsertPicPath(cameraId(next % kCameras), day,
                                  "snap_" + std::to_string(next) + ".jpg"))
        state.SkipWithError("insert failed");
    }
  }
  state.counters["inserts/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Insert1000Snapshots)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
