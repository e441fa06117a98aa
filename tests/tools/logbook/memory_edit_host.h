#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_error.h"
#include "tools/logbook/edit_host.h"

namespace velotrak {

// An edit's host in memory: data files by name, the folder of one edit,
// editors that are functions of the copy, and the answers typed.
class MemoryEditHost final : public EditHost {
 public:
  // What the editor does to the copy, and how it ends.
  using Editor = std::function<EditorFailure(std::string& copy)>;

  std::map<std::string, std::string, std::less<>> files;
  std::set<std::string, std::less<>> programs;  // found on the PATH
  std::deque<Editor> editors;                   // one per run, in order
  std::deque<std::optional<std::string>> answers;
  // A failure of the replacement's write, as a full disk gives it.
  bool disk_full = false;
  std::set<std::string, std::less<>> read_only;  // files the rider may not write
  bool editor_left_files = false;                // a swap file beside the copy

  // What happened.
  std::vector<std::string> commands;  // each editor's command line
  std::vector<std::string> paths;     // and the path it got
  int locks = 0;
  std::optional<std::string> kept_copy;  // the copy that outlived the edit
  bool folder_removed = false;
  bool kept_folder = false;  // the folder kept whole
  // The copy's bytes while the folder lives.
  std::map<EditFile, std::string> folder;

  std::unique_ptr<EditedFile> open_edited(std::string_view name) override {
    if (files.find(name) == files.end()) fatal_error(ErrorCode::FileNotFound);
    return std::make_unique<File>(*this, std::string(name));
  }

  std::unique_ptr<EditFolder> make_folder(std::string_view copy_name) override {
    folder.clear();
    return std::make_unique<Folder>(*this, "/tmp/velotrak.test/" + std::string(copy_name));
  }

  bool command_exists(std::string_view name) override { return programs.count(name) > 0; }

  EditorFailure run_editor(std::string_view command, std::string_view path) override {
    commands.emplace_back(command);
    paths.emplace_back(path);
    if (editors.empty()) {
      ADD_FAILURE() << "the editor ran once more than expected";
      return "no editor";
    }
    Editor editor = std::move(editors.front());
    editors.pop_front();
    return editor(folder[EditFile::copy]);
  }

  std::optional<std::string> read_answer() override {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }

 private:
  class Reader final : public ByteReader {
   public:
    explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* into, std::size_t size) override {
      // A few bytes at a time: readers must not count on whole blocks.
      const std::size_t n = std::min({size, bytes_.size() - pos_, std::size_t{7}});
      std::memcpy(into, bytes_.data() + pos_, n);
      pos_ += n;
      return n;
    }

   private:
    std::string bytes_;
    std::size_t pos_ = 0;
  };

  class Writer final : public ByteWriter {
   public:
    explicit Writer(std::string& into) : into_(into) { into_.clear(); }
    void write(std::string_view bytes) override { into_ += bytes; }
    void finish() override {}

   private:
    std::string& into_;
  };

  class NewContent final : public Replacement {
   public:
    NewContent(MemoryEditHost& host, std::string name) : host_(host), name_(std::move(name)) {}
    void write(std::string_view bytes) override {
      if (host_.disk_full) fatal_error(ErrorCode::DiskFull, name_ + ": No space left on device");
      bytes_ += bytes;
    }
    void finish() override {}
    void commit() override {
      host_.files[name_ + "~"] = host_.files[name_];
      host_.files[name_] = bytes_;
    }
    std::string backup_path() const override { return name_ + "~"; }

   private:
    MemoryEditHost& host_;
    std::string name_;
    std::string bytes_;
  };

  // The data file as it is when it is read: what another program changes
  // before the read shows.
  class File final : public EditedFile {
   public:
    File(MemoryEditHost& host, std::string name) : host_(host), name_(std::move(name)) {}
    std::size_t read(char* into, std::size_t size) override {
      const std::string& bytes = host_.files[name_];
      const std::size_t n =
          std::min({size, bytes.size() - std::min(pos_, bytes.size()), std::size_t{5}});
      std::memcpy(into, bytes.data() + pos_, n);
      pos_ += n;
      return n;
    }
    void lock() override { ++host_.locks; }
    void rewind() override { pos_ = 0; }
    void expect_writable() override {
      if (host_.read_only.count(name_) > 0) {
        fatal_error(ErrorCode::PathFileAccessError, name_ + ": Permission denied");
      }
    }
    std::unique_ptr<Replacement> replacement() override {
      return std::make_unique<NewContent>(host_, name_);
    }

   private:
    MemoryEditHost& host_;
    std::string name_;
    std::size_t pos_ = 0;
  };

  class Folder final : public EditFolder {
   public:
    Folder(MemoryEditHost& host, std::string path) : host_(host), path_(std::move(path)) {}
    ~Folder() override {
      if (keep_) host_.kept_copy = host_.folder[EditFile::copy];
      host_.kept_folder = keep_all_;
      host_.folder.clear();
      host_.folder_removed = true;
    }
    std::string copy_path() const override { return path_; }
    std::unique_ptr<ByteWriter> create(EditFile file) override {
      return std::make_unique<Writer>(host_.folder[file]);
    }
    std::unique_ptr<ByteReader> open(EditFile file) override {
      return std::make_unique<Reader>(host_.folder[file]);
    }
    void keep_copy() override { keep_ = true; }
    bool holds_other_files() override { return host_.editor_left_files; }
    void keep_all() override { keep_ = keep_all_ = true; }
    std::string path() const override { return path_.substr(0, path_.rfind('/')); }

   private:
    MemoryEditHost& host_;
    std::string path_;
    bool keep_ = false;
    bool keep_all_ = false;
  };
};

}  // namespace velotrak
