// Byte buffers of the builder: a bounds-checked reader of big-endian class-file data and a
// writer of the image's numbers (u1, plain u2, u4 and compressed numbers).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace builder {

// Every refusal of the builder: bad input, an impossible image, a failed write.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads big-endian numbers; running past the end throws with the reader's context.
class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> data, std::string context)
      : data_(data), context_(std::move(context)) {}

  uint8_t u1() {
    need(1);
    return data_[pos_++];
  }
  uint16_t u2() {
    need(2);
    uint16_t v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t u4() {
    uint32_t hi = u2();
    return hi << 16 | u2();
  }
  int32_t compressed();
  std::span<const uint8_t> bytes(size_t n) {
    need(n);
    std::span<const uint8_t> s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ == data_.size(); }
  std::span<const uint8_t> data() const { return data_; }
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void need(size_t n) const {
    if (n > data_.size() - pos_) fail("truncated");
  }
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  std::string context_;
};

class ByteWriter {
 public:
  void u1(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
  void u2(uint32_t v) {
    u1(v >> 8);
    u1(v);
  }
  void u4(uint32_t v) {
    u2(v >> 16);
    u2(v);
  }
  void compressed(int32_t v);
  void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  // A u4 length and the bytes: the annotation payloads of the image.
  void lengthAndBytes(std::span<const uint8_t> b) {
    u4(static_cast<uint32_t>(b.size()));
    bytes(b);
  }
  size_t size() const { return out_.size(); }
  std::vector<uint8_t>& buffer() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// The compressed form of v, 1, 2 or 5 bytes.
std::vector<uint8_t> encodeCompressed(int32_t v);

inline std::string_view asText(std::span<const uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace builder
