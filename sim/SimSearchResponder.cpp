/*
 * Answers search datagrams with data read from a line of text. parseSearchCamera() turns the text
 * into a config, the responder keeps a copy and opens its socket on the loop, and onDatagram()
 * packs an answer for each valid request and sends it to the asker. The loop holds a handler that
 * points at the responder, so the responder must live as long as the loop runs.
 */
#include "sim/SimSearchResponder.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "core/SearchMessage.h"

namespace orvella {

namespace {

bool parseMac(const std::string& text, std::array<uint8_t, 6>* mac) {
  if (text.size() != 2 * mac->size()) return false;
  for (size_t i = 0; i < mac->size(); ++i) {
    const std::string digits = text.substr(2 * i, 2);
    char* end = nullptr;
    const long byte = strtol(digits.c_str(), &end, 16);
    // strtol stops at the first character it cannot use, so "0G" ends one short and is refused.
    if (end != digits.c_str() + 2) return false;
    (*mac)[i] = static_cast<uint8_t>(byte);
  }
  return true;
}

}  // namespace

bool parseSearchCamera(const std::string& text, SearchCameraConfig* config) {
  std::vector<std::string> fields;
  std::istringstream in(text);
  // Stops at six fields, enough to tell that a text has too many.
  for (std::string field; fields.size() < 6 && std::getline(in, field, ',');)
    fields.push_back(field);
  if (fields.size() < 4 || fields.size() > 5 || fields[0].empty()) return false;
  // Filled aside, so that a refused text leaves *config untouched.
  SearchCameraConfig c;
  c.did = fields[0];
  c.name = fields[1];
  c.ipaddr = fields[2];
  char* end = nullptr;
  const long port = strtol(fields[3].c_str(), &end, 10);
  if (fields[3].empty() || *end != '\0' || port < 0 || port > 65535) return false;
  c.port = static_cast<uint16_t>(port);
  if (fields.size() == 5 && !parseMac(fields[4], &c.mac)) return false;
  *config = c;
  return true;
}

SimSearchResponder::SimSearchResponder(SimLoop& loop, const SearchCameraConfig& config)
    : m_loop(loop), m_config(config) {
  m_sock = m_loop.open(
      INADDR_ANY, SEARCH_PORT,
      [this](const uint8_t* data, int len, const sockaddr_in& from) {
        onDatagram(data, len, from);
      },
      true);
}

void SimSearchResponder::onDatagram(const uint8_t* data, int len, const sockaddr_in& from) {
  // Checked first, since Load is given no length.
  if (len < static_cast<int>(SEARCH_HEAD::kSize)) return;
  const SEARCH_HEAD head = SEARCH_HEAD::Load(data);
  if (head.mark != SEARCH_HEAD::kMark || head.type != SEARCH_REQUEST) return;
  SearchAnswer answer;
  answer.ipaddr = m_config.ipaddr;
  answer.mac = m_config.mac;
  answer.port = m_config.port;
  answer.did = m_config.did;
  answer.name = m_config.name;
  const auto bytes = PackSearchAnswer(answer);
  m_loop.send(m_sock, bytes.data(), static_cast<int>(bytes.size()), from);
}

}  // namespace orvella
