#include "engine/assets/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace np {

std::string FormatFloat(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, double(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer; // "%.9g" always reads back, so the loop ends on an exact text
}

namespace {
constexpr size_t DESCRIBE_LENGTH = 40;

// Writes no more than a little past the limit, however large or deeply nested the value is: a
// message about a field must not cost what the whole value would.
void Describe(const Json& value, std::string& out) {
    if (out.size() > DESCRIBE_LENGTH) return;
    if (value.is_object() || value.is_array()) {
        const bool object = value.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= DESCRIBE_LENGTH; ++it) {
            if (!first) out += ',';
            first = false;
            if (object) out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace) + ':';
            Describe(*it, out);
        }
        out += object ? '}' : ']';
        return;
    }
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    out += text.substr(0, DESCRIBE_LENGTH + 1);
}
} // namespace

std::string DescribeJson(const Json& value) {
    // Nesting deeper than the limit cannot add a character before the text is cut, so the recursion
    // stops there on its own.
    std::string text;
    Describe(value, text);
    if (text.size() > DESCRIBE_LENGTH) text = text.substr(0, DESCRIBE_LENGTH - 3) + "...";
    return text;
}

void JsonWriter::Separate() {
    if (needComma_) text_ += ',';
    needComma_ = true;
}

void JsonWriter::BeginObject() {
    Separate();
    text_ += '{';
    needComma_ = false;
}

void JsonWriter::EndObject() {
    text_ += '}';
    needComma_ = true;
}

void JsonWriter::BeginArray() {
    Separate();
    text_ += '[';
    needComma_ = false;
}

void JsonWriter::EndArray() {
    text_ += ']';
    needComma_ = true;
}

void JsonWriter::Key(std::string_view key) {
    String(key);
    text_ += ':';
    needComma_ = false;
}

void JsonWriter::Bool(bool value) {
    Separate();
    text_ += value ? "true" : "false";
}

void JsonWriter::Int(int64_t value) {
    Separate();
    text_ += std::to_string(value);
}

void JsonWriter::Float(float value) {
    Separate();
    text_ += FormatFloat(value);
}

void JsonWriter::Null() {
    Separate();
    text_ += "null";
}

namespace {
// The length of the well-formed UTF-8 sequence at the start of `s`, or 0 when it is not one (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, or a code point past U+10FFFF).
size_t Utf8Sequence(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(0);
    size_t n;
    unsigned char lo = 0x80, hi = 0xbf; // the range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    if (s.size() < n || byte(1) < lo || byte(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return n;
}
} // namespace

// JSON text is UTF-8: a byte that is not part of a well-formed sequence is written as U+FFFD, so that
// a text from outside (a file name, a stored value) never makes the whole document unreadable.
void JsonWriter::String(std::string_view value) {
    Separate();
    text_ += '"';
    for (size_t at = 0; at < value.size();) {
        const unsigned char c = static_cast<unsigned char>(value[at]);
        if (c >= 0x80) {
            const size_t n = Utf8Sequence(value.substr(at));
            if (n == 0) {
                text_ += "\xef\xbf\xbd";
                ++at;
            } else {
                text_.append(value.data() + at, n);
                at += n;
            }
            continue;
        }
        ++at;
        switch (c) {
        case '"':
            text_ += "\\\"";
            break;
        case '\\':
            text_ += "\\\\";
            break;
        case '\n':
            text_ += "\\n";
            break;
        case '\r':
            text_ += "\\r";
            break;
        case '\t':
            text_ += "\\t";
            break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                text_ += esc;
            } else {
                text_ += char(c);
            }
        }
    }
    text_ += '"';
}

} // namespace np
