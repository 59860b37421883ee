// The manager's table of sessions, without a P2P service: sessions end at once with status 3.
#include "core/PPPPChannelManagement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives a distinct DID per index: 0 becomes ORVL-100000-TABLE and 64 becomes ORVL-100064-TABLE.
// Counting from 100000 keeps the number at six digits.
std::string didNumber(int i) { return "ORVL-" + std::to_string(100000 + i) + "-TABLE"; }

// Indexes 0 to 63 fill the table and 64 is the first DID without a slot. The literal 64 below
// stands for kMaxChannels, so a change of that constant has to be carried over to it.
TEST(ChannelManagement, SixtyFourSlotsThenRefusalUntilOneIsStopped) {
  CPPPPChannelManagement manager;
  for (int i = 0; i < CPPPPChannelManagement::kMaxChannels; ++i) {
    // ASSERT ends the test at the first refusal, because the steps after the loop mean something
    // only with a full table.
    ASSERT_EQ(manager.Start(didNumber(i).c_str(), "admin", "x"), 1) << i;
  }
  EXPECT_EQ(manager.Start(didNumber(64).c_str(), "admin", "x"), 0);
  // Slot 17 lies in the middle, so the next Start succeeds only if a freed slot is found again
  // wherever it is, not just at the end.
  EXPECT_EQ(manager.Stop(didNumber(17).c_str()), 1);
  EXPECT_EQ(manager.Start(didNumber(64).c_str(), "admin", "x"), 1);
  manager.StopAll();
  // Stop returns 0 for a DID that has no session, so this loop proves the table empty. It covers
  // 17, stopped by hand, and 64, which was started after it.
  for (int i = 0; i <= 64; ++i) EXPECT_EQ(manager.Stop(didNumber(i).c_str()), 0) << i;
}

TEST(ChannelManagement, OneSessionPerExactDid) {
  CPPPPChannelManagement manager;
  EXPECT_EQ(manager.Start("ORVL-000001-ABCDE", "admin", "x"), 1);
  // A DID already in the table is refused even when the password differs.
  EXPECT_EQ(manager.Start("ORVL-000001-ABCDE", "admin", "y"), 0);
  EXPECT_EQ(manager.Start("orvl-000001-abcde", "admin", "x"), 1);  // case matters
  EXPECT_EQ(manager.Start("", "admin", "x"), 0);
  EXPECT_EQ(manager.Start(std::string(64, 'A').c_str(), "admin", "x"), 0);  // no room for it
  // With its terminating NUL, a DID of 63 characters takes 64 bytes and is accepted; the one of 64
  // characters above would take 65.
  EXPECT_EQ(manager.Start(std::string(63, 'A').c_str(), "admin", "x"), 1);
  // No camera is connected, so the 1 says that the DID was found, not that a picture was taken.
  EXPECT_EQ(manager.Snapshot("ORVL-000001-ABCDE"), 1);
  // Both calls return 1, so the two spellings had sessions of their own, and stopping one left the
  // other in place.
  EXPECT_EQ(manager.Stop("ORVL-000001-ABCDE"), 1);
  EXPECT_EQ(manager.Stop("orvl-000001-abcde"), 1);
}

// One other session is kept running so that the table is not empty: an operation that took the
// first used slot without comparing the DID would be noticed.
TEST(ChannelManagement, EveryOperationOnAnUnknownDidReturnsZero) {
  CPPPPChannelManagement manager;
  ASSERT_EQ(manager.Start("ORVL-000001-KNOWN", "admin", "x"), 1);
  const char* did = "ORVL-000002-OTHER";
  const int schedule[kScheduleWords] = {};
  // Each operation is paired with its name for the failure message. The lambdas capture by
  // reference and run only in the loop below, while manager, did and schedule are still alive.
  const std::vector<std::pair<const char*, std::function<int()>>> ops = {
      {"Stop", [&] { return manager.Stop(did); }},
      {"SetStatusDelegate", [&] { return manager.SetStatusDelegate(did, nullptr); }},
      {"SetWifiParamDelegate", [&] { return manager.SetWifiParamDelegate(did, nullptr); }},
      {"SetResultDelegate", [&] { return manager.SetResultDelegate(did, nullptr); }},
      {"SetUserPwdParamDelegate", [&] { return manager.SetUserPwdParamDelegate(did, nullptr); }},
      {"SetDateTimeDelegate", [&] { return manager.SetDateTimeDelegate(did, nullptr); }},
      {"SetAlarmDelegate", [&] { return manager.SetAlarmDelegate(did, nullptr); }},
      {"SetSDCardSearchDelegate", [&] { return manager.SetSDCardSearchDelegate(did, nullptr); }},
      {"SetMailDelegate", [&] { return manager.SetMailDelegate(did, nullptr); }},
      {"SetFTPDelegate", [&] { return manager.SetFTPDelegate(did, nullptr); }},
      {"SetSDcardScheduleDelegate",
       [&] { return manager.SetSDcardScheduleDelegate(did, nullptr); }},
      {"StartPPPPLivestream", [&] { return manager.StartPPPPLivestream(did, 10, nullptr); }},
      {"StopPPPPLivestream", [&] { return manager.StopPPPPLivestream(did); }},
      {"StartPPPPAudio", [&] { return manager.StartPPPPAudio(did); }},
      {"StopPPPPAudio", [&] { return manager.StopPPPPAudio(did); }},
      {"StartPPPPTalk", [&] { return manager.StartPPPPTalk(did); }},
      {"StopPPPPTalk", [&] { return manager.StopPPPPTalk(did); }},
      {"PPPPStartPlayback", [&] { return manager.PPPPStartPlayback(did, "a.h264", 0); }},
      {"PPPPStopPlayback", [&] { return manager.PPPPStopPlayback(did); }},
      {"PPPPGetSDCardRecordFileList",
       [&] { return manager.PPPPGetSDCardRecordFileList(did, 0, 314); }},
      {"PPPPSetSystemParams", [&] { return manager.PPPPSetSystemParams(did, 4, nullptr, 0); }},
      {"GetCGI", [&] { return manager.GetCGI(did, 0x6003); }},
      {"PTZ_Control", [&] { return manager.PTZ_Control(did, 0); }},
      {"CameraControl", [&] { return manager.CameraControl(did, 1, 1); }},
      {"Snapshot", [&] { return manager.Snapshot(did); }},
      {"SetSDCardOver", [&] { return manager.SetSDCardOver(did, 1); }},
      {"SetWifi",
       [&] {
         return manager.SetWifi(did, 1, "s", 6, 0, 0, 0, 0, 0, "", "", "", "", 0, 0, 0, 0, "k");
       }},
      {"SetUserPwd", [&] { return manager.SetUserPwd(did, "a", "b", "c", "d", "e", "f"); }},
      {"SetDateTime", [&] { return manager.SetDateTime(did, 0, 0, 1, "ntp"); }},
      {"SetMail",
       [&] { return manager.SetMail(did, "s", "v", 25, 0, 0, "u", "p", "", "", "", ""); }},
      {"SetFTP", [&] { return manager.SetFTP(did, "s", "u", "p", "/", 21, 0, 0); }},
      {"SetAlarm", [&] { return manager.SetAlarm(did, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }},
      {"SetSDcardScheduleParams",
       [&] { return manager.SetSDcardScheduleParams(did, 0, 0, 0, 0, schedule); }},
  };
  // EXPECT lets the loop go on, so one run names all the operations that return something else.
  for (const auto& [name, op] : ops) EXPECT_EQ(op(), 0) << name;
  // The known session is untouched and still there.
  EXPECT_EQ(manager.Stop("ORVL-000001-KNOWN"), 1);
}

}  // namespace
