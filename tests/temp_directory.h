#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace velotrak {

// A fresh temporary directory for one test (under TMPDIR, else /tmp),
// removed with everything in it when the test ends. With `enter` set it is
// also the current directory while it lives, so that names are given as the
// program gives them.
class TempDirectory {
 public:
  explicit TempDirectory(bool enter = false) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velotrak_test.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (enter) {
      old_dir_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!old_dir_.empty()) std::filesystem::current_path(old_dir_, ignored);
    make_writable();
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // A test may have write-protected a directory in it; removal needs every
  // directory writable (links are not followed).
  void make_writable() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
    }
  }

  std::filesystem::path path_;
  std::filesystem::path old_dir_;
};

}  // namespace velotrak
