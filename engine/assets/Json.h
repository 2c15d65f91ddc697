#pragma once
// JSON text for designer data and stored records. Reading goes through nlohmann-json; writing goes
// through JsonWriter, which keeps members in the order they are written (records are written in field
// order) and prints floats in the shortest text that reads back to the same float.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace np {

using Json = nlohmann::json;

// The shortest of "%.6g" .. "%.9g" that reads back (strtof) to exactly `value`. Non-finite values have
// no JSON form and come out as "null".
std::string FormatFloat(float value);

// A short, one-line rendering of a JSON value for error messages.
std::string DescribeJson(const Json& value);

// Appends compact JSON (no white space) to a string. Commas are placed by the writer.
class JsonWriter {
  public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void Bool(bool value);
    void Int(int64_t value);
    void Float(float value);
    void String(std::string_view value);
    void Null();

    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

  private:
    void Separate();
    std::string text_;
    bool needComma_ = false;
};

} // namespace np
