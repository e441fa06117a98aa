#include "host/posix_file_host.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/fatal_error.h"
#include "base/requests.h"
#include "host/file_errors.h"
#include "host/file_lock.h"
#include "host/file_name_lookup.h"
#include "host/host_reason.h"
#include "host/unique_fd.h"
#include "host/write_fully.h"

namespace velotrak {

namespace {

class PosixOpenFile : public OpenFile {
 public:
  PosixOpenFile(UniqueFd fd, std::string name, std::string path, const struct stat& st)
      : fd_(std::move(fd)),
        name_(std::move(name)),
        path_(std::move(path)),
        device_(st.st_dev),
        inode_(st.st_ino) {}

  std::size_t read(char* into, std::size_t size) override {
    ssize_t n;
    while ((n = ::read(fd_.get(), into, size)) < 0 && errno == EINTR) end_if_requested();
    if (n < 0) fail(errno);
    return static_cast<std::size_t>(n);
  }

  std::uint64_t size() override {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) fail(errno);
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) override {
    ssize_t n;
    while ((n = ::pread(fd_.get(), into, size, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
      end_if_requested();
    }
    if (n < 0) fail(errno);
    return static_cast<std::size_t>(n);
  }

  void cut(std::uint64_t size) override {
    if (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) fail(errno);
  }

  void write_whole(std::uint64_t offset, std::string_view bytes) override {
    const WriteResult result = write_fully(fd_.get(), bytes, offset);
    if (result.error == 0) return;
    if (result.written > 0) {
      while (::ftruncate(fd_.get(), static_cast<off_t>(offset)) != 0 && errno == EINTR) {
      }
    }
    fail(result.error);
  }

  // Another instance holds it only while it writes its lines.
  void lock() override { lock_data_file(fd_.get(), name_); }

  void unlock() override { ::flock(fd_.get(), LOCK_UN); }

  // The path found for the name at the open, looked at again: another file
  // (device and inode) there now, or none, and the name no longer refers
  // to this one. A rename over it keeps the path; the case-insensitive
  // match needs no second search.
  bool still_named() override {
    struct stat st;
    return ::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
  }

  void close(bool sync) override {
    int err = 0;
    if (sync && ::fsync(fd_.get()) != 0) err = errno;
    const int close_err = fd_.close();
    if (err == 0 && close_err != EINTR) err = close_err;
    if (err != 0) fail(err);
  }

 private:
  [[noreturn]] void fail(int err) const { fatal_error(io_failure(err), host_reason(name_, err)); }

  UniqueFd fd_;
  std::string name_;  // as the program names it, for the host's reason
  std::string path_;  // as it was found on the host
  dev_t device_;
  ino_t inode_;
};

}  // namespace

std::unique_ptr<OpenFile> PosixFileHost::open(std::string_view name, OpenMode mode) {
  const std::string path = resolve_file_name(name);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer (it is
  // refused below); it is cleared at once.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= mode == OpenMode::read ? O_RDONLY : (O_RDWR | O_CREAT);
  int raw;
  while ((raw = ::open(path.c_str(), flags, 0666)) < 0 && errno == EINTR) end_if_requested();
  if (raw < 0) {
    const int err = errno;
    fatal_error(open_failure(err, mode, path), host_reason(name, err));
  }
  UniqueFd fd(raw);

  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    const int err = errno;
    fatal_error(io_failure(err), host_reason(name, err));
  }
  // Only a regular file holds rides: a FIFO would take rides that nobody
  // reads (and lose them), and a device such as /dev/zero would keep a view
  // or a count reading for ever.
  if (!S_ISREG(st.st_mode)) {
    fatal_error(ErrorCode::PathFileAccessError, host_reason(name, "not a regular file"));
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int err = errno;
    fatal_error(ErrorCode::PathFileAccessError, host_reason(name, err));
  }
  return std::make_unique<PosixOpenFile>(std::move(fd), std::string(name), path, st);
}

}  // namespace velotrak
