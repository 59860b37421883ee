#pragma once

// The camera's parameter records: fixed layouts of 32-bit ints and NUL-terminated texts in fixed
// fields, zeroed before they are filled and passed by value. Schedules hold 21 words in the order
// sun_0, sun_1, sun_2, mon_0 … sat_2.

#include <cstdint>

constexpr int kScheduleWords = 21;

struct tag_STRU_CAMERA_PARAMS {
  int32_t resolution;
  int32_t vbright;
  int32_t vcontrast;
  int32_t vhue;
  int32_t vsaturation;
  int32_t flip;
  int32_t enc_framerate;
};
static_assert(sizeof(tag_STRU_CAMERA_PARAMS) == 28);

struct tag_STRU_WIFI_PARAMS {
  int32_t enable;
  char ssid[128];
  int32_t channel;  // only sent; replies do not carry it
  int32_t mode;
  int32_t authtype;
  int32_t encrypt;
  int32_t keyformat;
  int32_t defkey;
  char key1[128];
  char key2[128];
  char key3[128];
  char key4[128];
  int32_t key1_bits;
  int32_t key2_bits;
  int32_t key3_bits;
  int32_t key4_bits;
  char wpa_psk[128];
};
static_assert(sizeof(tag_STRU_WIFI_PARAMS) == 812);

struct tag_STRU_WIFI_SEARCH_RESULT {
  char ssid[64];
  char mac[64];
  int32_t security;
  char dbm0[32];
  char dbm1[32];
  int32_t mode;
  int32_t channel;
  int32_t bEnd;  // 1 on the last access point of a list, set by whoever delivers the list
};
static_assert(sizeof(tag_STRU_WIFI_SEARCH_RESULT) == 208);

struct tag_STRU_WIFI_SEARCH_RESULT_LIST {
  static constexpr int kMax = 50;
  int32_t count;
  tag_STRU_WIFI_SEARCH_RESULT wifi[kMax];
};
static_assert(sizeof(tag_STRU_WIFI_SEARCH_RESULT_LIST) == 4 + 50 * 208);

struct tag_STRU_USER_INFO {
  char user1[64];  // visitor
  char pwd1[64];
  char user2[64];  // operator
  char pwd2[64];
  char user3[64];  // administrator
  char pwd3[64];
  char DID[64];  // filled by the session, not by the reply
};
static_assert(sizeof(tag_STRU_USER_INFO) == 448);

struct tag_STRU_DATETIME_PARAMS {
  int32_t now;  // seconds
  int32_t tz;   // seconds west of Greenwich
  int32_t ntp_enable;
  char ntp_svr[64];
};
static_assert(sizeof(tag_STRU_DATETIME_PARAMS) == 76);

struct tag_STRU_ALARM_PARAMS {
  int32_t enable_alarm_audio;
  int32_t motion_armed;
  int32_t motion_sensitivity;
  int32_t input_armed;
  int32_t ioin_level;
  int32_t iolinkage;
  int32_t ioout_level;
  int32_t presetsit;
  int32_t mail;
  int32_t snapshot;
  int32_t record;
  int32_t upload_interval;
  int32_t schedule_enable;
  int32_t schedule[kScheduleWords];
};
static_assert(sizeof(tag_STRU_ALARM_PARAMS) == 136);

struct tag_STRU_FTP_PARAMS {
  char svr[64];
  char user[64];
  char pwd[64];
  char dir[128];
  int32_t port;
  int32_t mode;
  int32_t upload_interval;
};
static_assert(sizeof(tag_STRU_FTP_PARAMS) == 332);

struct tag_STRU_MAIL_PARAMS {
  char svr[64];
  char user[64];
  char pwd[64];
  char sender[64];
  char receiver1[64];
  char receiver2[64];
  char receiver3[64];
  char receiver4[64];
  int32_t port;
  int32_t ssl;
};
static_assert(sizeof(tag_STRU_MAIL_PARAMS) == 520);

struct tag_STRU_SD_RECORD_PARAM {
  int32_t record_cover_enable;
  int32_t record_timer;
  int32_t record_size;
  int32_t record_time_enable;
  int32_t enable_record_audio;
  int32_t record_schedule[kScheduleWords];
  int32_t record_sd_status;
  int32_t sdtotal;
  int32_t sdfree;
};
static_assert(sizeof(tag_STRU_SD_RECORD_PARAM) == 116);

struct tag_STRU_SDCARD_RECORD_FILE {
  char name[128];
  int32_t size;
};
static_assert(sizeof(tag_STRU_SDCARD_RECORD_FILE) == 132);

struct tag_STRU_RECORD_FILE_LIST {
  static constexpr int kMax = 1000;
  int32_t count;
  int32_t PageCount;
  tag_STRU_SDCARD_RECORD_FILE recordfile[kMax];
};
static_assert(sizeof(tag_STRU_RECORD_FILE_LIST) == 132008);

struct tag_STRU_NETWORK_PARAMS {
  char ip[64];
  char mask[64];
  char gateway[64];
  char dns1[64];
  char dns2[64];
  int32_t dhcpen;
  int32_t port;
  int32_t reserved;
};
static_assert(sizeof(tag_STRU_NETWORK_PARAMS) == 332);

struct tag_STRU_DDNS_PARAMS {
  int32_t service;
  char user[64];
  char pwd[64];
  char host[64];
  char proxy_svr[64];
  int32_t mode;
  int32_t proxy_port;
  int32_t status;
};
static_assert(sizeof(tag_STRU_DDNS_PARAMS) == 272);
