/*
 * Reads, appends to and describes files, turning away whatever is not a regular file. Reading and
 * appending open the path without blocking and then examine the open descriptor, so the file that
 * was checked is the one used even if the path changes meanwhile. Reading throws FileError with a
 * full message, appending only returns false.
 */
#include "engine/core/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace np {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Opens without waiting: a FIFO opened for reading would wait for a writer (and for writing, for a
// reader) before it could even be looked at.
struct Fd {
    // Owned by this object and closed once; a negative value means the open failed and there is
    // nothing to close.
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

} // namespace

std::string ByteSize(size_t bytes) {
    // Units change at ten, and division rounds down: 10239 stays in bytes, 10240 is "10 KB" and
    // 20479 is "19 KB".
    if (bytes < 10 * 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 10 * 1024 * 1024) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string RegularFileProblem(const std::string& path, bool absentIsFine) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        // stat follows links, so a link whose target is gone counts as absent too.
        if (errno == ENOENT && absentIsFine) return {};
        return std::strerror(errno);
    }
    if (S_ISREG(st.st_mode)) return {};
    return "is " + KindOf(st.st_mode) + ", not a file";
}

std::string ReadRegularFile(const std::string& path, size_t maxBytes, const std::string& shown) {
    const std::string& name = shown.empty() ? path : shown;
    Fd f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (f.fd < 0) throw FileError(name + ": cannot be read (" + std::strerror(errno) + ")");
    struct stat st;
    if (::fstat(f.fd, &st) != 0) throw FileError(name + ": cannot be read (" + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode))
        throw FileError(name + ": cannot be read: it is " + KindOf(st.st_mode) + ", not a file");
    auto tooLarge = [&](size_t size) {
        return FileError(name + ": cannot be read: it holds " + ByteSize(size) + ", more than the " +
                         ByteSize(maxBytes) + " such a file may hold");
    };
    // Refuses by the reported size before any memory is reserved; the check in the loop covers
    // files that report less than they deliver.
    if (st.st_size > 0 && size_t(st.st_size) > maxBytes) throw tooLarge(size_t(st.st_size));
    std::string text;
    text.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        // A signal interrupted the call before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError(name + ": cannot be read (" + std::strerror(errno) + ")");
        if (n == 0) break;
        text.append(buffer, size_t(n));
        if (text.size() > maxBytes) throw tooLarge(text.size()); // it grew while we read
    }
    return text;
}

bool AppendToRegularFile(const std::string& path, std::string_view text) {
    Fd f(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (f.fd < 0) return false;
    struct stat st;
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // One write may take only part of the text, so the rest is offered again. A failure midway
    // leaves the earlier part in the file.
    while (!text.empty()) {
        const ssize_t n = ::write(f.fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace np
