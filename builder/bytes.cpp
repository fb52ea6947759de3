// Compressed numbers of the image, written and read back, and the readers' refusals.
#include "bytes.h"

#include "tarvosa/rom.h"

namespace builder {

void ByteReader::fail(const std::string& what) const {
  throw BuildError(context_ + ": " + what + " at byte " + std::to_string(pos_));
}

int32_t ByteReader::compressed() {
  uint32_t b = u1();
  if (b <= TARVOSA_COMPRESSED_ONE_BYTE_MAX) return static_cast<int32_t>(b);
  if (b <= TARVOSA_COMPRESSED_TWO_BYTE_MAX) {
    uint32_t c = u1();
    // The writer puts 0 to TARVOSA_COMPRESSED_ONE_BYTE_MAX in a single byte, so the base byte
    // followed by such a small c is free to stand for a negative number: c = 127 gives -1, c = 0
    // gives -128.
    if (b == TARVOSA_COMPRESSED_TWO_BYTE_BASE && c <= TARVOSA_COMPRESSED_ONE_BYTE_MAX)
      return static_cast<int32_t>(c) - 128;
    return static_cast<int32_t>((b - TARVOSA_COMPRESSED_TWO_BYTE_BASE) << 8 | c);
  }
  // A greater first byte only marks the form; the next four bytes hold the whole value, and the
  // cast restores negatives such as -129.
  return static_cast<int32_t>(u4());
}

void ByteWriter::compressed(int32_t v) {
  if (v >= 0 && v <= static_cast<int32_t>(TARVOSA_COMPRESSED_ONE_BYTE_MAX)) {
    u1(v);
  } else if (v >= 0 && v <= TARVOSA_COMPRESSED_TWO_BYTE_LIMIT) {
    u1(TARVOSA_COMPRESSED_TWO_BYTE_BASE + (v >> 8));
    u1(v & 0xFF);
  } else if (v >= -128 && v < 0) {
    u1(TARVOSA_COMPRESSED_TWO_BYTE_BASE);
    u1(v + 128);
  } else {
    u1(TARVOSA_COMPRESSED_FIVE_BYTE_MARK);
    u4(static_cast<uint32_t>(v));
  }
}

std::vector<uint8_t> encodeCompressed(int32_t v) {
  ByteWriter w;
  w.compressed(v);
  // buffer() returns a reference, so without the move the local writer's bytes would be copied.
  return std::move(w.buffer());
}

}  // namespace builder
