#pragma once
// Files that come from outside the program (designer data, scripts, a file a flag names) are read only
// when they are regular files, and only up to a size the caller sets: a FIFO would block the read for
// ever, and a link to /dev/zero would read until memory runs out.
//
//   ReadRegularFile(path, maxBytes, shown)   the whole file; throws FileError naming `shown`
//   RegularFileProblem(path)                 empty when the path is a regular file (or is absent and
//                                            `absentIsFine`), else what it is instead
//   AppendToRegularFile(path, text)          false when the path is there but is not a regular file,
//                                            or the text cannot be written
//   ByteSize(n)                              "12 KB", "300 MB": sizes in messages
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace np {

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `shown` is how messages name the file (the path itself when empty).
std::string ReadRegularFile(const std::string& path, size_t maxBytes, const std::string& shown = {});
std::string RegularFileProblem(const std::string& path, bool absentIsFine = false);
bool AppendToRegularFile(const std::string& path, std::string_view text);
std::string ByteSize(size_t bytes);

} // namespace np
