#pragma once
// The byte-level pieces of a share code: unsigned and zigzag varints, CRC-32 and base64url without
// padding. The reader never reads past its end and never makes a number wider than asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::editor {

// CRC-32 as zip and PNG have it (polynomial 0xEDB88320, reflected, starting and ending inverted).
uint32_t Crc32(const uint8_t* data, size_t size);

// base64url (RFC 4648, section 5), written without padding; the reader takes it with or without and
// refuses any other character.
std::string Base64UrlEncode(const std::vector<uint8_t>& bytes);
// Empty when the text is not base64url; `badAt` then tells which character is not, or is the text's
// length when the text has one character too many or too few to end on a whole byte.
std::optional<std::vector<uint8_t>> Base64UrlDecode(std::string_view text, size_t* badAt = nullptr);

class ByteWriter {
  public:
    void Byte(uint8_t b) { bytes_.push_back(b); }
    void Unsigned(uint32_t v);
    void Signed(int32_t v); // zigzag: small numbers of either sign stay short
    void Text(std::string_view s);
    void Uint32LE(uint32_t v);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Byte(uint8_t& out);
    // False when the bytes run out, the varint is longer than five bytes or its value is above `max`.
    bool Unsigned(uint32_t& out, uint32_t max = UINT32_MAX);
    bool Signed(int32_t& out);
    bool Text(std::string& out, size_t maxBytes);
    size_t Left() const { return size_ - at_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

} // namespace game::editor
