// Compressed numbers of the image format: the one table of vectors that the builder's encoder
// and the VM's decoder are both tested against.
#pragma once

#include <cstdint>
#include <vector>

struct CompressedNumberVector {
  std::vector<uint8_t> bytes;
  int32_t value;
  bool canonical;  // the form the encoder writes for value
};

inline const std::vector<CompressedNumberVector>& compressedNumberVectors() {
  static const std::vector<CompressedNumberVector> vectors = {
      {{0x00}, 0, true},
      {{0x7F}, 127, true},
      {{0x80, 0x80}, 128, true},
      {{0x80, 0xFF}, 255, true},
      {{0x81, 0x00}, 256, true},
      {{0xDF, 0xFF}, 0x5FFF, true},
      {{0x80, 0x7F}, -1, true},
      {{0x80, 0x00}, -128, true},
      {{0xE0, 0x00, 0x00, 0x60, 0x00}, 0x6000, true},
      {{0xE0, 0xFF, 0xFF, 0xFF, 0x7F}, -129, true},
      {{0xE0, 0x7F, 0xFF, 0xFF, 0xFF}, INT32_MAX, true},
      {{0xE0, 0x80, 0x00, 0x00, 0x00}, INT32_MIN, true},
      // The low bits of a five-byte mark carry nothing; a long form of a small value is valid.
      {{0xFF, 0x00, 0x00, 0x00, 0x05}, 5, false},
      {{0xE0, 0x00, 0x00, 0x00, 0x05}, 5, false},
  };
  return vectors;
}
