#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/fatal_error.h"
#include "data/file_host.h"
#include "tools/command_host.h"

namespace velotrak {

// Data files held in memory by name, for reading and appending; a missing
// file is "File not found" when read and created empty when appended to.
class MemoryFiles final : public FileHost {
 public:
  std::map<std::string, std::string, std::less<>> files;

  // The reference given to File stays good while other names are added, since a std::map does not
  // move its entries; erasing the entry of an open file would leave it dangling.
  std::unique_ptr<OpenFile> open(std::string_view name, OpenMode mode) override {
    auto it = files.find(name);
    if (it == files.end()) {
      if (mode == OpenMode::read) fatal_error(ErrorCode::FileNotFound);
      it = files.emplace(std::string(name), std::string()).first;
    }
    return std::make_unique<File>(it->second);
  }

 private:
  class File final : public OpenFile {
   public:
    explicit File(std::string& bytes) : bytes_(bytes) {}
    std::size_t read(char* into, std::size_t size) override {
      const std::size_t n = std::min(size, bytes_.size() - pos_);
      std::memcpy(into, bytes_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    std::uint64_t size() override { return bytes_.size(); }
    std::size_t read_at(std::uint64_t offset, char* into, std::size_t size) override {
      // Leaving here first keeps the subtraction below from wrapping: with 10 bytes, offset 8 and
      // size 5 it gives 2.
      if (offset >= bytes_.size()) return 0;
      const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
      std::memcpy(into, bytes_.data() + offset, n);
      return n;
    }
    void cut(std::uint64_t size) override { bytes_.resize(size); }
    void write_whole(std::uint64_t offset, std::string_view bytes) override {
      // Drops all from offset on before appending: "XY" at offset 2 of "abcdef" leaves "abXY". An
      // offset past the end fills the gap with zero bytes.
      bytes_.resize(offset);
      bytes_ += bytes;
    }
    void lock() override {}
    void unlock() override {}
    bool still_named() override { return true; }
    void close(bool) override {}

   private:
    std::string& bytes_;
    std::size_t pos_ = 0;
  };
};

// A subcommand's host in memory: its files, what it wrote on standard
// output and error, its environment.
class MemoryCommandHost final : public CommandHost {
 public:
  MemoryFiles memory;
  std::string output, errors;
  std::map<std::string, std::string, std::less<>> settings;
  int columns = 0;
  int rows = 0;
  bool utf8 = true;
  // Text files by path, as read_text_file finds them; a path whose value
  // starts with "!" fails with the rest as the reason.
  std::map<std::string, std::string, std::less<>> texts;
  CalendarDate date{2027, 1, 4};
  // Paths that write_text_file cannot write, with the reason.
  std::map<std::string, std::string, std::less<>> unwritable;
  // Standard output on a full disk: every write fails.
  bool output_full = false;
  bool output_finished = false;

  FileHost& files() override { return memory; }
  void write_output(std::string_view text) override {
    if (output_full && !text.empty()) {
      fatal_error(ErrorCode::DiskFull, "standard output: No space left on device");
    }
    output += text;
  }
  void finish_output() override { output_finished = true; }
  void write_error(std::string_view text) override { errors += text; }
  std::optional<std::string> environment(std::string_view name) const override {
    const auto it = settings.find(name);
    if (it == settings.end()) return std::nullopt;
    return it->second;
  }
  int output_columns() const override { return columns; }
  int output_rows() const override { return rows; }
  bool locale_is_utf8() const override { return utf8; }
  TextFile read_text_file(const std::string& path) override {
    const auto it = texts.find(path);
    if (it == texts.end()) return {};
    if (it->second.starts_with("!")) {
      return {TextFile::Status::failed, "", path + ": " + it->second.substr(1)};
    }
    return {TextFile::Status::read, it->second, ""};
  }
  // A path of `unwritable`, or one of `texts` whose value starts with "!",
  // cannot be written.
  std::optional<std::string> write_text_file(const std::string& path,
                                             std::string_view bytes) override {
    if (const auto it = unwritable.find(path); it != unwritable.end())
      return path + ": " + it->second;
    const auto it = texts.find(path);
    if (it != texts.end() && it->second.starts_with("!")) return path + ": " + it->second.substr(1);
    texts[path] = std::string(bytes);
    return std::nullopt;
  }
  CalendarDate today() const override { return date; }
};

}  // namespace velotrak
