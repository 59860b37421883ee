// Every picture and every text key the screens ask for by name is there: the pictures drawn at
// build time, the keys in both languages of the table "Orvella".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Resources.h"
#include "platform/foundation/StringTable.h"

namespace orvella {
namespace {

// As the screens name them; some without ".png".
// clang-format off
const std::vector<std::string> kImages = {
    "ipc30.png", "picture30.png", "record30.png", "about", "bottom.png",
    "resolution_vga_pressed", "resolution_qvga", "resolution_720p_pressed", "ptz_playmode_standard",
    "ptz_playmode_enlarge", "ptz_playmode_fullscreen",
    "micro_on.png", "audio.png",
    "dialogbtnselect.png", "Led.png", "led_open.png", "led_close.png", "contrast.png", "brightness.png",
    "ptzdefault.png", "gpio_open.png", "gpio_close.png", "waves.png", "playalarm.png", "more.png",
    "vert_tour.png", "hori_tour.png", "hori_mirror.png", "vert_mirror.png", "exitbutton.png", "takepic.png",
    "record.png", "ptz_playmode_enlarge.png", "microphoneselected.png", "microphone.png",
    "refresh.png", "back.png", "top_bg_blue.png", "background.png", "done_normal.png", "done_pressed.png",
    "homemenu.png",
    "btn_back_normal.png", "btn_back_pressed.png", "addname.png", "adddevice.png", "adduser.png",
    "addpassword.png", "add_twobar.png", "addsearch.png",
    "refresh_normal.png", "refresh_pressed.png", "moreviewback.png", "pull.png", "push.png",
    "picbk.png", "play_video.png", "del_hook.png", "btnshared.png", "btnalbum.png", "btnalbumdown.png",
    "btnselectall.png", "btnselectreserve.png", "btndelete.png", "btnedit.png",
    "videobk.png", "videodefault.png", "video_play_pause_normal.png", "video_play_pause_pressed.png",
    "video_play_play_normal.png", "video_play_play_pressed.png", "navbk.png", "about_back.png",
};
// clang-format on

std::vector<std::string> numbered(const std::string& prefix, int first, int last) {
  // Both ends are included, so numbered("MailRecv", 1, 4) gives MailRecv1, MailRecv2, MailRecv3
  // and MailRecv4. The numbers are not padded with zeros, and a first above last gives an empty
  // list.
  std::vector<std::string> keys;
  for (int i = first; i <= last; ++i) keys.push_back(prefix + std::to_string(i));
  return keys;
}

// Builds the list anew at each call: the written-out keys first, then the numbered families. The
// spelling has to match the string tables letter for letter, odd spellings and capitals included;
// "Ok" and "OK" stand here as two separate keys. A key added to this list also changes the total
// that EveryTextKeyIsInBothLanguages expects.
std::vector<std::string> stringKeys() {
  // clang-format off
  std::vector<std::string> keys = {
      "IPCamera", "LocalPic", "Record", "About",
      "Connecting", "RelayModeTimeout", "StrSeconds", "play_stop_record_p", "PPPPStatusDisconnected",
      "DefaultVideoParams", "play_alarmopen", "play_alarmclose",
      "TakePictureSuccess", "deviceMemoryOver", "play_recording",
      "preset_call", "preset_set", "preset", "play_watchmode", "play_goodvalue", "play_fastspeed",
      "play_goodfast", "play_mode",
      "Delete", "TouchAddCamera", "PPPPStatusConnecting", "PPPPStatusInitialing", "PPPPStatusOnline",
      "PPPPStatusConnectFailed", "PPPPStatusInvalidID", "CameraIsNotOnline", "PPPPStatusConnectTimeout",
      "PPPPStatusInvalidUserPwd", "PPPPStatusUnknown", "noadmin", "ddnscameraisofflineornolan",
      "cameraNumOut", "fourviews", "Done", "Edit",
      "AddCamera", "EditCamera", "Back", "CameraInfo", "CameraName", "InputCameraName", "CameraID",
      "InputCameraID", "cameraIp", "inputCameraIp", "User", "InputUserName", "cameraPort",
      "inputCameraPort", "Pwd", "InputPassword", "ScanQRCode", "LANSearch", "editcameraunableuse",
      "PleaseInputCamreraName", "PleaseInputCameraID", "pleaseInputcameraIp", "pleaseInputcameraPort",
      "PleaseInputUserName", "addcamera_idnotchinese", "addcamera_prompt", "ScanDisplayMessage", "Cancel",
      "SearchCamera", "moreviewall", "moreviewadded", "ingInitCamera",
      "initPicPrompt", "selectAll", "reserveSelect", "Ok", "picshow_delete", "picshow_share",
      "picshow_album", "SavePictureSuccess", "Local", "Remote",
      "WifiSetting", "UserSetting", "ClockSetting", "AlarmSetting", "FTPSetting", "MailSetting",
      "SdcardSetting", "setttingsrestart", "restartdeciveprompt", "restartdecivemessage", "OK",
      "devicerestarting",
      "DropListMotionLevel", "DropListTriggerLevel", "DropListPreset", "DropListOutputLevel",
      "DropListUploadInterval", "DropListNtpServer", "DropListTimeZone", "MailSmtpSvr", "alarm_text_a2",
      "alarm_text_a1", "alarm_presetno", "MailNone", "MailSSL", "MailTLS",
      "about_version", "about_internalversion", "about_server_finish", "about_server_prompt",
      "about_default_server_addr",
      "sdcard_total", "sdcard_remain", "sdcard_cover_record", "sdcard_recordtime", "sdcard_range",
      "sdcard_fixedtime_record", "sdcard_record_starttime", "sdcard_record_endtime", "sdcard_format",
      "sd_record_audio", "sdcard_startendtime_prompt",
      "wifi_ssid", "WifiList", "Loading", "wifi_connected", "NotSetting", "WillSet", "EnterPwd", "wifijoin",
      "wifipwdcheck", "wifipwdopen", "wifipwdshare", "wifipwdkekformat", "kekformat16", "kekformatAscci",
      "wifisetfail", "wifisetsucc",
      "useradmin", "userOperator", "uservisitor", "setuser_nomatch", "nouserorloginuser",
      "datetime_jan", "datetime_Feb", "datetime_Mar", "datetime_Apr", "datetime_May", "datetime_Jun",
      "datetime_Jul", "datetime_Aug", "datetime_Sept", "datetime_Oct", "datetime_Nov", "datetime_Dec",
      "datetime_Sun", "datetime_Mon", "datetime_Tue", "datetime_Wed", "datetime_Thu", "datetime_Fri",
      "datetime_Sat", "datetimeDeviceTime", "datetimeDeviceTimezone", "datetimeDeviceTiming",
      "datetimeDeviceTimingServer", "datetimeDeviceTimeLocal",
      "alarmMotionEnable", "alarmMotionLevel", "alarmExtern", "alarmExternLevel", "alarmMotionPreset",
      "alarmMotionIO", "alarmMotionIOLevel", "alarmMail", "alarmPicTimer", "alarmRecord",
      "isEnableAlarmAudio",
      "FTPServer", "InputFtpServer", "Port", "FTPUploadInterval", "ftp_uploadtime_prompt", "nochinese",
      "MailSender", "InputMailSender", "InputMailServer", "MailSmtpPort", "MailAuth", "MailUser",
      "InputMailUser", "InputMailRecv", "MailPwd",
      "CameraListDamagedTitle", "CameraListDamaged", "PasswordsLockedTitle", "PasswordsLocked",
      "SDCardListFaulty",
      // Our own: the camera list menu's entry to the cameras reached by address, and the live
      // view's word when there is no sound device.
      "addresscameras", "play_no_sound_device",
  };
  // clang-format on
  for (const auto& range : {numbered("datetimeZone", 0, 28), numbered("MailRecv", 1, 4)})
    keys.insert(keys.end(), range.begin(), range.end());
  // By now keys holds the 202 written-out names, then the 29 from datetimeZone0 to datetimeZone28,
  // then the 4 from MailRecv1 to MailRecv4.
  return keys;
}

// Relies on imagePath answering with an empty string when it finds no picture, which the next test
// pins down for an unknown name. Only the lookup is tested; no picture is opened or decoded here.
TEST(Resources, EveryNamedPictureIsDrawn) {
  // EXPECT rather than ASSERT lets the loop go on after a miss, so one run names every missing
  // picture. Some pictures are listed both with and without the suffix, such as
  // "ptz_playmode_enlarge", because both spellings have to be found.
  for (const auto& name : kImages) EXPECT_FALSE(imagePath(name).empty()) << name;
}

TEST(Resources, PicturesAreFoundWithOrWithoutTheSuffix) {
  // Equality alone would also hold if both lookups came back empty; "about" is in kImages as well,
  // so the test above is what shows that the shared path is not empty.
  EXPECT_EQ(imagePath("about"), imagePath("about.png"));
  // An unknown name gives the empty string, not a path to a file that does not exist. The check in
  // EveryNamedPictureIsDrawn has meaning only as long as this holds.
  EXPECT_EQ(imagePath("no_such_picture"), "");
  // A name that climbs out with ".." towards the English string table gets the same empty answer
  // as an unknown picture, so this lookup cannot be used to reach the text tables.
  EXPECT_EQ(imagePath("../strings/en/Orvella.strings"), "");
}

// Loads the table of each language from its own folder and asks it for every key, so a text added
// in one language and forgotten in the other fails with the language and the key in the message.
TEST(Resources, EveryTextKeyIsInBothLanguages) {
  std::vector<std::string> keys = stringKeys();
  // 202 written-out keys + 29 time zones + 4 mail receivers = 235. The total catches a key dropped
  // from the list by accident, which the loops below could not notice. It does not catch one name
  // replaced by another, or one entered twice in place of a second.
  ASSERT_EQ(keys.size(), 235u);
  for (const char* language : {"en", "zh-Hans"}) {
    // A fresh table for each language: with one shared table, keys loaded from "en" could hide
    // their absence from "zh-Hans".
    StringTable table;
    // ASSERT leaves the whole test when a table cannot be loaded, which avoids 235 misleading
    // failures for one missing file. If "en" fails, "zh-Hans" is therefore not tried in that run.
    ASSERT_TRUE(table.load(resourcesPath() + "/strings/" + language + "/Orvella.strings"))
        << language;
    for (const auto& key : keys) {
      // Presence and text are checked apart, so that the failing line tells a missing entry from
      // one that is there with an empty text.
      EXPECT_TRUE(table.contains(key)) << language << ": " << key;
      EXPECT_FALSE(table.lookup(key).empty()) << language << ": " << key;
    }
  }
}

}  // namespace
}  // namespace orvella
