/*
 * Checks the foundation helpers: property lists, user defaults, logging, string tables, text
 * functions and dates. Tests that write files use a fixture with a temporary home folder, and the
 * rest work on strings in memory. Some tests change state shared by the whole process, namely the
 * log sink, the language or the time zone, and reset it before they end so that later tests are
 * not affected.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/Dates.h"
#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/PlistBytes.h"

namespace orvella {
namespace {

// Gives each test an empty home by way of ORVELLA_HOME, so files and defaults never land in the
// real one. The folder itself is not created here.
class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = std::filesystem::temp_directory_path() / ("orvella-found-" + std::to_string(getpid()));
    std::filesystem::remove_all(m_home);
    setenv("ORVELLA_HOME", m_home.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(m_home); }
  std::filesystem::path m_home;
};

TEST_F(HomeTest, PropertyListRoundTripsTheServerList) {
  std::string path = documentsPath() + "/server";
  PlistValue server(PlistValue::Array{PlistValue("EBGBEMBMKGJMGAJPEIGIFKEGHBMCHMJHCKBMBHGFBJNOLCOLC"
                                                 "IEBHFOCCHKKJIKPBNMHLHCPPFMFADDFIINOIABFMH"),
                                      PlistValue(false)});
  ASSERT_TRUE(writePropertyList(path, server));
  PlistValue back;
  ASSERT_TRUE(readPropertyList(path, back));
  EXPECT_EQ(back, server);

  // Covers what the server list does not: a dictionary, a negative integer, a real number and
  // non-ASCII text inside a nested array.
  PlistValue nested(PlistValue::Dict{{"n", PlistValue(int64_t{-28800})},
                                     {"r", PlistValue(0.5)},
                                     {"a", PlistValue(PlistValue::Array{PlistValue("中文")})}});
  ASSERT_TRUE(writePropertyList(path, nested));
  ASSERT_TRUE(readPropertyList(path, back));
  EXPECT_EQ(back, nested);

  // A list cut off inside a string must be refused as a whole, and a missing file gives the same
  // answer.
  ASSERT_TRUE(writeFileAtomically(path, "<plist><array><string>cut"));
  EXPECT_FALSE(readPropertyList(path, back));
  EXPECT_FALSE(readPropertyList(path + ".missing", back));
}

// A long binary array used to cost a walk from its start for each item (200 KB took over a
// minute); how its time grows with length is the hostile-files benchmark's to measure.
TEST(PropertyListTest, LongBinaryArrayReadsEveryItem) {
  const std::string bytes = test::binaryArrayList(200'000);
  PlistValue value;
  ASSERT_TRUE(parsePropertyList(bytes, value));
  // Asserted first because the next line dereferences the pointer that get returns for this type.
  ASSERT_TRUE(value.is<PlistValue::Array>());
  EXPECT_EQ(value.get<PlistValue::Array>()->size(), 200'000u);
}

TEST_F(HomeTest, UserDefaultsPersistUnderHome) {
  EXPECT_FALSE(UserDefaults::standard().boolForKey("isFullScreen"));
  UserDefaults::standard().setBool("isFullScreen", true);
  UserDefaults::standard().setString("name", "摄像机");
  // A second object on the same file sees only what reached the disk, so this proves that the
  // setters save without a separate call.
  UserDefaults reread(m_home.string() + "/Preferences.plist");
  EXPECT_TRUE(reread.boolForKey("isFullScreen"));
  EXPECT_EQ(reread.stringForKey("name"), "摄像机");
  EXPECT_EQ(reread.integerForKey("missing"), 0);
  // Removal is saved at once too: the object made on the next line reads the file afresh.
  reread.removeKey("isFullScreen");
  EXPECT_FALSE(UserDefaults(m_home.string() + "/Preferences.plist").hasKey("isFullScreen"));
}

TEST_F(HomeTest, BadUserDefaultsFilesGiveDefaultsAndAreKeptAside) {
  std::vector<std::string> log;
  // The sink refers to the local log, so it has to be taken off again before this function
  // returns.
  setLogSink([&](const std::string& line) { log.push_back(line); });
  const std::string path = m_home.string() + "/Preferences.plist";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-16 text holding U+0000", test::binaryListWithNulText()},
      {"cut short", "<?xml version=\"1.0\"?><plist><dict><key>isFullScreen</key><tru"},
      {"a list, not a dictionary", "<plist><array><true/></array></plist>"},
      {"empty", ""},
      {"larger than any defaults of ours", test::binaryArrayList(100'000)},
  };
  // The fixture leaves no home folder behind, and writing a file into a missing folder fails.
  createFolder(m_home.string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the name the case before used, so that each case can expect the same suffix.
    std::filesystem::remove(path + ".damaged-1");
    ASSERT_TRUE(writeFileAtomically(path, c.bytes));
    // Cleared just before loading, so the single line counted below comes from the constructor.
    log.clear();
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.hasKey("isFullScreen"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot be read: set aside as " + path + ".damaged-1"), std::string::npos)
        << log[0];
    // A later change writes a fresh file; the old one stays byte for byte.
    defaults.setBool("isFullScreen", true);
    EXPECT_TRUE(UserDefaults(path).boolForKey("isFullScreen"));
    std::string kept;
    ASSERT_TRUE(readFile(path + ".damaged-1", kept));
    // The comparison covers every byte, including the zeros in the binary cases.
    EXPECT_EQ(kept, c.bytes);
  }
  // No file is no fault: nothing to say, nothing set aside.
  std::filesystem::remove(path);
  log.clear();
  EXPECT_FALSE(UserDefaults(path).hasKey("isFullScreen"));
  EXPECT_TRUE(log.empty());
  setLogSink(nullptr);
}

// The value holds a line break followed by text that looks like an entry of its own. It must come
// out as one line, with control characters spelled as visible escapes and the Chinese text
// untouched.
TEST(LogTest, ControlCharactersInValuesCannotStartALine) {
  std::vector<std::string> lines;
  LogSink previous = setLogSink([&](const std::string& line) { lines.push_back(line); });
  log("camera name=%s\n", "Door\nCRASH: forged\r\t\x1b[2J 门");
  // The old sink is put back before the assertion, which may leave the function while lines is
  // about to go away.
  setLogSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "camera name=Door\\nCRASH: forged\\r\\t\\x1b[2J 门");
}

TEST(StringTableTest, ParsesEscapesAndReportsTheBadLine) {
  StringTable table;
  std::string error;
  // C++ removes one level of escaping, so the parser itself still receives the backslashes before
  // the quotes and the n and has to undo them.
  EXPECT_TRUE(table.parse("// c\n\"a\" = \"x \\\"q\\\"\";\n \"b\"=\"line\\nnext\";\n", error));
  EXPECT_EQ(table.lookup("a"), "x \"q\"");
  EXPECT_EQ(table.lookup("b"), "line\nnext");
  // A missing key is returned as its own text, so a caller has something to show.
  EXPECT_EQ(table.lookup("missing"), "missing");
  EXPECT_FALSE(table.parse("\"c\" = \"y\";\n\"d\" = \"unterminated;\n", error));
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  // The entry before the bad line is kept although parse returned false.
  EXPECT_EQ(table.lookup("c"), "y");
}

TEST(StringTableTest, LanguageFromEnvironmentPicksTheTable) {
  setenv("ORVELLA_LANG", "zh_CN.UTF-8", 1);
  // The language is read when the table is loaded, so each change of the variable needs a reload
  // to take effect.
  reloadLocalization();
  EXPECT_EQ(localized("Cancel"), "取消");
  EXPECT_EQ(localized("NoSuchKey"), "NoSuchKey");
  setenv("ORVELLA_LANG", "de_DE", 1);
  reloadLocalization();
  EXPECT_EQ(localized("Cancel"), "Cancel");
  // Drops the override and reloads, so that later tests do not see the language chosen here.
  unsetenv("ORVELLA_LANG");
  reloadLocalization();
}

TEST(TextTest, Patterns) {
  // The empty text counts as alphanumeric because no character breaks the rule, while the two
  // contains functions need at least one match.
  struct Case {
    const char* text;
    bool chinese, digit, alnum;
  } cases[] = {
      {"", false, false, true},
      {"abc123", false, true, true},
      {"摄像机", true, false, false},
      {"ab一", true, false, false},     // U+4E00, first of the range
      {"龥", true, false, false},       // U+9FA5, last of the range
      {"龦", false, false, false},      // U+9FA6, just past it
      {"カメラ", false, false, false},  // Japanese kana are not in the range
      {"a b", false, false, false},
      {"\xE4\xB8", false, false, false},  // a cut-off sequence is no Chinese character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(containsChinese(c.text), c.chinese) << c.text;
    EXPECT_EQ(containsDigit(c.text), c.digit) << c.text;
    EXPECT_EQ(isAsciiAlphanumeric(c.text), c.alnum) << c.text;
  }
  EXPECT_EQ(compareCaseInsensitive("Admin", "aDMIN"), 0);
  // Case must be folded for this to hold: by plain byte values the lower-case text would sort
  // after the upper-case one.
  EXPECT_LT(compareCaseInsensitive("abc", "ABD"), 0);
  EXPECT_GT(compareCaseInsensitive("abcd", "ABC"), 0);
}

TEST(TextTest, Utf16UnitsAndPercentEscapes) {
  // One unit each for the letter and the Chinese character and two for the emoji make 4.
  EXPECT_EQ(utf16Length("a中😀"), 4u);  // the emoji takes a surrogate pair
  // The characters take 1, 3, 4 and 1 bytes, so two units in is byte 1 + 3 = 4, and four units in
  // is byte 8.
  EXPECT_EQ(utf8OffsetOfUtf16("a中😀b", 2), 4u);
  EXPECT_EQ(utf8OffsetOfUtf16("a中😀b", 3), 4u);  // inside the pair: back to its start
  EXPECT_EQ(utf8OffsetOfUtf16("a中😀b", 4), 8u);
  // An offset past the end stops at the text's length.
  EXPECT_EQ(utf8OffsetOfUtf16("ab", 99), 2u);

  EXPECT_EQ(percentEscape("a b&c", kQueryEscapeSet), "a%20b%26c");
  EXPECT_EQ(percentEscape("p@ss:w/d?#[]!*'();~=+$,%", kQueryEscapeSet),
            "p%40ss%3Aw%2Fd%3F%23%5B%5D%21%2A%27%28%29%3B%7E%3D%2B%24%2C%25");
  // Without the query set, characters that structure a URL, such as the colon, question mark and
  // equals sign, are left alone and only the space is escaped here.
  EXPECT_EQ(percentEscape("mailto:a@b.c?subject=x y"), "mailto:a@b.c?subject=x%20y");
  // Escaping works on UTF-8 bytes, so one Chinese character gives three escapes.
  EXPECT_EQ(percentEscape("中"), "%E4%B8%AD");
}

// Names and texts from cameras may hold any bytes: each bad byte counts as one unit and one U+FFFD,
// and offsets land on the original bytes.
TEST(TextTest, InvalidAndTruncatedUtf8) {
  struct Case {
    const char* name;
    std::string text;
    size_t units;
    std::vector<size_t> offsets;  // utf8OffsetOfUtf16 of 0, 1, 2, ...
    std::string valid;
  };
  // In the fourth case the first two bytes are an unfinished character and count one each, while
  // the three after them form a valid one: offsets 0, 1, 2, then 5. The second case splits its
  // literal because a hex escape would otherwise swallow the letters a and b as digits.
  const Case cases[] = {
      {"lone Latin-1 byte", "\xE9", 1, {0, 1}, "\uFFFD"},
      {"bad byte before text", "\xFF" "ab", 3, {0, 1, 2, 3}, "\uFFFDab"},
      {"truncated three-byte", "a\xE4\xB8", 3, {0, 1, 2, 3}, "a\uFFFD\uFFFD"},
      {"truncated then valid", "\xE4\xB8\xE4\xB8\xAD", 3, {0, 1, 2, 5}, "\uFFFD\uFFFD中"},
      {"overlong slash", "\xC0\xAFx", 3, {0, 1, 2, 3}, "\uFFFD\uFFFDx"},
      {"surrogate half", "\xED\xA0\x80", 3, {0, 1, 2, 3}, "\uFFFD\uFFFD\uFFFD"},
      {"truncated emoji", "\xF0\x9F\x98", 3, {0, 1, 2, 3}, "\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf16Length(c.text), c.units);
    // There is one offset more than there are units, so the last one checks that the end of the
    // text maps to its full byte length.
    for (size_t unit = 0; unit < c.offsets.size(); ++unit)
      EXPECT_EQ(utf8OffsetOfUtf16(c.text, unit), c.offsets[unit]) << unit;
    EXPECT_EQ(makeValidUtf8(c.text), c.valid);
  }
}

TEST(DatesTest, FormatsAndWeekday) {
  // A fixed zone makes the local results independent of the machine; tzset makes the C library
  // take up the new value.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  time_t t = 1700000000;  // 2023-11-14 22:13:20 UTC, a Tuesday
  // The last argument chooses UTC. With false the zone's 8 hours are added, so 22:13 becomes 06:13
  // on the next day.
  EXPECT_EQ(formatDate(t, "yyyy-MM-dd HH:mm:ss", true), "2023-11-14 22:13:20");
  EXPECT_EQ(formatDate(t, "yyyy-MM-dd_HH:mm:ss", false), "2023-11-15_06:13:20");
  EXPECT_EQ(formatDate(t, "yyyy-MM-dd", false), "2023-11-15");
  EXPECT_EQ(utcDescription19(t), "2023-11-14 22:13:20");
  EXPECT_EQ(localOffsetFromGMT(t), 8 * 3600);
  // Tuesday is 3, so days count from Sunday as 1.
  EXPECT_EQ(weekdayUTC(t), 3);
  // Characters that are not pattern letters pass through, and the percent sign is not taken for a
  // conversion.
  EXPECT_EQ(formatDate(t, "HH:mm, 100% dd", true), "22:13, 100% 14");
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace orvella
