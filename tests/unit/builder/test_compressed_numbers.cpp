// The image's compressed numbers: the builder's encoder and reader and the VM's decoder agree
// with one table of vectors.
#include <gtest/gtest.h>

#include "bytes.h"
#include "compressed_number_vectors.h"
#include "tarvosa/object.h"

// Runs the vector table through the encoder, held only to the canonical forms, and through both
// decoders, which must read the other forms too, then checks the values at which the encoded width
// changes.
TEST(CompressedNumbers, EncoderWritesTheCanonicalForm) {
  for (const CompressedNumberVector& v : compressedNumberVectors()) {
    if (!v.canonical) continue;
    EXPECT_EQ(builder::encodeCompressed(v.value), v.bytes) << v.value;
  }
}

TEST(CompressedNumbers, BothDecodersReadEveryVector) {
  for (const CompressedNumberVector& v : compressedNumberVectors()) {
    builder::ByteReader reader(v.bytes, "vector");
    EXPECT_EQ(reader.compressed(), v.value);
    EXPECT_TRUE(reader.atEnd());
    int32_t pos = 0;
    EXPECT_EQ(tarvosaClassReader_readCompressedNumber(&pos, v.bytes.data()), v.value);
    EXPECT_EQ(pos, static_cast<int32_t>(v.bytes.size()));
  }
}

TEST(CompressedNumbers, WidthBoundariesRoundTrip) {
  const int32_t values[] = {0, 127, 128, 0x5FFF, 0x6000, -1, -128, -129, INT32_MIN, INT32_MAX};
  // The edges of each width: 127 still takes one byte, 128 and 0x5FFF two, 0x6000 five; below
  // zero, -1 and -128 take two and -129 five.
  const size_t widths[] = {1, 1, 2, 2, 5, 2, 2, 5, 5, 5};
  for (size_t i = 0; i < std::size(values); i++) {
    std::vector<uint8_t> bytes = builder::encodeCompressed(values[i]);
    EXPECT_EQ(bytes.size(), widths[i]) << values[i];
    int32_t pos = 0;
    EXPECT_EQ(tarvosaClassReader_readCompressedNumber(&pos, bytes.data()), values[i]);
  }
}
