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

std::string DescribeJson(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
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

void JsonWriter::String(std::string_view value) {
    Separate();
    text_ += '"';
    for (char ch : value) {
        unsigned char c = static_cast<unsigned char>(ch);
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
                text_ += ch;
            }
        }
    }
    text_ += '"';
}

} // namespace np
