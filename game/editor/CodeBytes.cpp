/*
 * Turns values into compact bytes and back, and bytes into URL-friendly text and back, with a
 * checksum to notice damage. ByteWriter appends to its own vector, while ByteReader walks a
 * borrowed buffer with one moving position, so reads must follow the order and kinds of the
 * writes. A failed read returns false and leaves its output alone, but bytes already taken stay
 * taken.
 */
#include "game/editor/CodeBytes.h"

#include <array>

namespace game::editor {

namespace {

std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

} // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    // The table entry stands for eight single-bit steps, so each input byte costs one lookup.
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string Base64UrlEncode(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += ALPHABET[(v >> s) & 63];
    }
    // One leftover byte becomes two characters and two become three, with zeros filling the low
    // bits: 0x41 alone gives "QQ".
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
    } else if (rest == 2) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64UrlDecode(std::string_view text, size_t* badAt) {
    // At most two trailing '=' are dropped; a third stays in the text and is refused as a bad
    // character.
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '=' && text.size() - end < 2) --end;
    std::vector<uint8_t> out;
    out.reserve(end * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int s = Sextet(text[i]);
        if (s < 0) {
            if (badAt) *badAt = i;
            return std::nullopt;
        }
        // Old bits may fall off the top, as fewer than eight are ever still waiting for output
        // here.
        acc = (acc << 6) | uint32_t(s);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    // One character alone cannot end a group: six bits make no byte.
    if (end % 4 == 1) {
        if (badAt) *badAt = text.size();
        return std::nullopt;
    }
    return out;
}

void ByteWriter::Unsigned(uint32_t v) {
    while (v >= 0x80) {
        // Low seven bits go first, with the top bit saying more follow: 300 is written as 0xAC,
        // 0x02.
        bytes_.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    bytes_.push_back(uint8_t(v));
}

void ByteWriter::Signed(int32_t v) {
    // The right shift gives all ones for a negative number and zero otherwise, so 1 becomes 2 and
    // -1 becomes 1.
    Unsigned((uint32_t(v) << 1) ^ uint32_t(v >> 31));
}

void ByteWriter::Text(std::string_view s) {
    Unsigned(uint32_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void ByteWriter::Uint32LE(uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes_.push_back(uint8_t(v >> (8 * k)));
}

bool ByteReader::Byte(uint8_t& out) {
    if (at_ >= size_) return false;
    out = data_[at_++];
    return true;
}

bool ByteReader::Unsigned(uint32_t& out, uint32_t max) {
    uint64_t v = 0;
    for (int k = 0; k < 5; ++k) {
        uint8_t b;
        if (!Byte(b)) return false;
        // Five groups hold 35 bits, so the sum is kept in 64 and an oversized value fails the test
        // against max instead of wrapping.
        v |= uint64_t(b & 0x7F) << (7 * k);
        if (!(b & 0x80)) {
            if (v > max) return false;
            out = uint32_t(v);
            return true;
        }
    }
    return false;
}

bool ByteReader::Signed(int32_t& out) {
    uint32_t z;
    if (!Unsigned(z)) return false;
    // An odd value flips every bit of the half: 3 gives 1, then -2.
    out = int32_t((z >> 1) ^ (0u - (z & 1)));
    return true;
}

bool ByteReader::Text(std::string& out, size_t maxBytes) {
    uint32_t n;
    // The length is checked against the bytes left before any are copied, so a false length cannot
    // read past the end.
    if (!Unsigned(n, uint32_t(maxBytes)) || n > Left()) return false;
    out.assign(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return true;
}

} // namespace game::editor
