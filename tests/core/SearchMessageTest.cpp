// The LAN search datagrams: what is read, what is dropped, and that nothing past the received
// length is ever read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/SearchMessage.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The values make layout mistakes visible: the port 8080 is 0x1F90, with two different bytes, and
// no two MAC bytes are equal.
SearchAnswer sampleAnswer() {
  SearchAnswer a;
  a.ipaddr = "192.168.1.23";
  a.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  a.port = 8080;
  a.did = "ABCD-123456-EFGH";
  a.name = "Garden";
  return a;
}

// Gives the parse cases a valid datagram to start from, so a case can spoil one thing and leave
// the rest right.
Bytes answerBytes(const SearchAnswer& a = sampleAnswer()) {
  const auto packed = PackSearchAnswer(a);
  return Bytes(packed.begin(), packed.end());
}

// Cuts the datagram or pads it with zeros. The argument is a copy, so the caller's bytes stay as
// they were.
Bytes resized(Bytes b, size_t size) {
  b.resize(size, 0);
  return b;
}

Bytes withByte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// The body's field at `offset` overwritten with `text` (no NUL added).
Bytes withField(Bytes b, size_t offset, const std::string& text) {
  // Offsets count from the body, hence the added head size. memcpy doesn't grow the vector, so the
  // text must fit in what follows the offset.
  memcpy(b.data() + SEARCH_HEAD::kSize + offset, text.data(), text.size());
  return b;
}

// One datagram and its expected class. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct ParseCase {
  const char* name;
  Bytes bytes;
  SearchParse expected;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class SearchParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SearchParseTest, ClassifiesTheDatagram) {
  // An exact-size copy so ASan catches any read past the received length.
  const Bytes& in = GetParam().bytes;
  std::unique_ptr<uint8_t[]> exact(new uint8_t[in.size() + 1]);
  std::copy(in.begin(), in.end(), exact.get());
  SearchAnswer answer;
  EXPECT_EQ(ParseSearchDatagram(exact.get(), in.size(), &answer), GetParam().expected);
}

// 4 head bytes and 272 body bytes, 276 in all: the shortest datagram that is taken as an answer.
const size_t kFull = SEARCH_HEAD::kSize + SearchAnswer::kBodySize;

// The cases also fix the order of the checks. A bare request gives OtherType although it has no
// body, so the type is judged before the body length. At the size limit, 275 bytes are a
// ShortBody, while 276 and 1024 are both an Answer. The 80 ones fill the address field right up to
// the MAC, leaving no room for a NUL.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, SearchParseTest,
    ::testing::Values(
        ParseCase{"Empty", {}, SearchParse::NotSearch},
        ParseCase{"ThreeBytes", {'D', 'H', 0x01}, SearchParse::NotSearch},
        ParseCase{"OtherMark", withByte(answerBytes(), 0, 'X'), SearchParse::NotSearch},
        ParseCase{"MarkBigEndian", withByte(withByte(answerBytes(), 0, 'H'), 1, 'D'),
                  SearchParse::NotSearch},
        ParseCase{"Request", {'D', 'H', 0x01, 0x01}, SearchParse::OtherType},
        ParseCase{"OtherType", withByte(answerBytes(), 2, 0x02), SearchParse::OtherType},
        ParseCase{"HeadOnlyAnswer", {'D', 'H', 0x01, 0x08}, SearchParse::ShortBody},
        ParseCase{"Body271", resized(answerBytes(), kFull - 1), SearchParse::ShortBody},
        ParseCase{"Body272", answerBytes(), SearchParse::Answer},
        ParseCase{"LongerBody", resized(answerBytes(), 1024), SearchParse::Answer},
        ParseCase{"AddressNotDotted", withField(answerBytes(), 0, "cam.example.com/x?"),
                  SearchParse::BadAddress},
        ParseCase{"AddressEmpty", withByte(answerBytes(), SEARCH_HEAD::kSize, 0),
                  SearchParse::BadAddress},
        ParseCase{"AddressWithoutNul", withField(answerBytes(), 0, std::string(80, '1')),
                  SearchParse::BadAddress}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the packed bytes before parsing them. A round trip alone would still pass if packing
// and parsing shared the same wrong offset.
TEST(SearchMessageTest, AnswerFieldsRoundTripAtTheirOffsets) {
  const Bytes bytes = answerBytes();
  ASSERT_EQ(bytes.size(), 276u);
  const uint8_t head[] = {'D', 'H', 0x01, 0x08};
  EXPECT_EQ(0, memcmp(bytes.data(), head, 4));
  const uint8_t* body = bytes.data() + 4;
  EXPECT_STREQ(reinterpret_cast<const char*>(body), "192.168.1.23");
  // The MAC takes body bytes 80 to 85; its first and last bytes are checked.
  EXPECT_EQ(body[80], 0x00);
  EXPECT_EQ(body[85], 0x5E);
  EXPECT_EQ(body[86], 0x90);  // 8080, little-endian
  EXPECT_EQ(body[87], 0x1F);
  EXPECT_STREQ(reinterpret_cast<const char*>(body + 88), "ABCD-123456-EFGH");
  EXPECT_STREQ(reinterpret_cast<const char*>(body + 120), "Garden");

  SearchAnswer parsed;
  ASSERT_EQ(ParseSearchDatagram(bytes.data(), bytes.size(), &parsed), SearchParse::Answer);
  EXPECT_EQ(parsed.ipaddr, "192.168.1.23");
  EXPECT_EQ(parsed.MacText(), "001a2b3c4d5e");
  EXPECT_EQ(parsed.port, 8080);
  EXPECT_EQ(parsed.did, "ABCD-123456-EFGH");
  EXPECT_EQ(parsed.name, "Garden");
}

TEST(SearchMessageTest, TextsStayInsideTheirFields) {
  // A DID filling its field without NUL ends at the field, not in the name after it; a name
  // running to the body's end stops there.
  Bytes bytes = withField(answerBytes(), 88, std::string(32, 'D'));
  bytes = withField(bytes, 120, std::string(152, 'N'));
  // Eight bytes past the body: a name read to the datagram's end, not the body's, would pick up
  // the X's.
  bytes.resize(bytes.size() + 8, 'X');
  SearchAnswer parsed;
  ASSERT_EQ(ParseSearchDatagram(bytes.data(), bytes.size(), &parsed), SearchParse::Answer);
  EXPECT_EQ(parsed.did, std::string(32, 'D'));
  EXPECT_EQ(parsed.name, std::string(152, 'N'));

  // Packing cuts what is too long and keeps the terminating NUL.
  SearchAnswer longer = sampleAnswer();
  // 40 letters are cut to 31 plus a NUL in the 32-byte field, and 300 to 151 plus a NUL in the
  // 152-byte one.
  longer.did = std::string(40, 'A');
  longer.name = std::string(300, 'B');
  const Bytes packed = answerBytes(longer);
  // parsed still holds the 32 D's and 152 N's, so the checks below also show that a second parse
  // replaces old texts.
  ASSERT_EQ(ParseSearchDatagram(packed.data(), packed.size(), &parsed), SearchParse::Answer);
  EXPECT_EQ(parsed.did, std::string(31, 'A'));
  EXPECT_EQ(parsed.name, std::string(151, 'B'));
}

// The request differs from an answer's head only in the last byte, 0x01 against 0x08.
TEST(SearchMessageTest, RequestIsTheFourByteHead) {
  const auto request = PackSearchRequest();
  const uint8_t expected[] = {'D', 'H', 0x01, 0x01};
  EXPECT_EQ(0, memcmp(request.data(), expected, sizeof expected));
}

}  // namespace
