// How the fuzz targets that replay a sequence read their input: records of a kind byte, a 16-bit
// big-endian length and that many bytes. A record cut short ends the sequence.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzRecords {
 public:
  FuzzRecords(const uint8_t* data, size_t size) : m_at(data), m_end(data + size) {}

  bool next(uint8_t& kind, const uint8_t*& bytes, size_t& length) {
    if (m_end - m_at < 3) return false;
    kind = m_at[0];
    length = static_cast<size_t>(m_at[1]) << 8 | m_at[2];
    if (static_cast<size_t>(m_end - m_at - 3) < length) return false;
    bytes = m_at + 3;
    m_at += 3 + length;
    return true;
  }

 private:
  const uint8_t* m_at;
  const uint8_t* m_end;
};
