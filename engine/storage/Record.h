#pragma once
// Stored records: a record's fields (its Layout(), in declaration order) as one compact JSON object, and
// back. Floats are written in the shortest text that reads back to the same float.
//
// Reading a stored text is forgiving, because the text may come from an older or a newer game, or have
// been altered outside it: members present replace their fields, absent ones keep theirs, unknown ones
// are ignored, and a stored list replaces the whole list. A text that is not JSON, or a member of the
// wrong type, leaves what it cannot read as it was and logs an error naming the key; nothing throws.
//
//   WriteRecord(record)              the text
//   ReadRecord(text, record, key)    true when every member present was read
#include "engine/assets/Fields.h"

#include <string>
#include <string_view>

namespace np {

bool ReadStoredFields(const RecordLayout& layout, void* record, std::string_view text, std::string_view key);

template <class T>
std::string WriteRecord(const T& record) {
    return WriteFields(record);
}

template <class T>
bool ReadRecord(std::string_view text, T& record, std::string_view key) {
    return ReadStoredFields(T::Layout(), &record, text, key);
}

} // namespace np
