// Caller memory preset to a canary byte, with guard bytes past its end, so a
// test can show that a call wrote nothing at all, or nothing beyond a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr uint8_t kCanary = 0xA5;
inline constexpr std::size_t kGuardBytes = 32;

struct GuardedBlock {
  std::vector<uint8_t> bytes;  // the record's bytes, then the guard
  std::size_t size;            // the record's size

  template <typename Record>
  Record* as() {
    return reinterpret_cast<Record*>(bytes.data());
  }
};

inline GuardedBlock guardedBlock(std::size_t size, uint8_t fill = kCanary) {
  return GuardedBlock{std::vector<uint8_t>(size + kGuardBytes, fill), size};
}

inline bool guardIntact(const GuardedBlock& block, uint8_t fill = kCanary) {
  for (std::size_t i = block.size; i < block.bytes.size(); ++i) {
    if (block.bytes[i] != fill) return false;
  }
  return true;
}

// A copy of size bytes at record, for comparing before and after a call.
inline std::vector<uint8_t> snapshot(const void* record, std::size_t size) {
  const auto* first = static_cast<const uint8_t*>(record);
  return std::vector<uint8_t>(first, first + size);
}

// A 32-bit field of a record, read at its byte offset.
inline uint32_t fieldAt(const void* record, std::size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
  return value;
}
