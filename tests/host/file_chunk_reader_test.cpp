// The host's file reader of the import: whole files in chunks, and nothing
// but a regular file opened, without waiting.
#include "host/file_chunk_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_directory.h"

namespace velotrak {
namespace {

TEST(FileChunkReaderTest, ReadsAFileWholeInChunks) {
  TempDirectory temp;
  const std::string path = (temp.path() / "big.gpx").string();
  std::string content;
  for (int i = 0; i < 100000; ++i) content += "line " + std::to_string(i) + "\n";
  std::ofstream(path, std::ios::binary) << content;

  FileChunkReader reader;
  std::string error, read;
  ASSERT_TRUE(reader.open(path, error)) << error;
  std::size_t chunks = 0;
  for (std::string_view chunk; reader.next(chunk, error) && !chunk.empty(); ++chunks) {
    EXPECT_LE(chunk.size(), FileChunkReader::chunk_size);
    read.append(chunk);
  }
  EXPECT_EQ(read, content);
  EXPECT_GT(chunks, 1u);
  reader.close();
  reader.close();
}

// A FIFO that nobody writes, a device and a folder are refused at once:
// the open does not wait for a writer.
TEST(FileChunkReaderTest, OnlyRegularFilesAreOpened) {
  TempDirectory temp;
  const std::string fifo = (temp.path() / "ride.gpx").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = (temp.path() / "link.gpx").string();
  std::filesystem::create_symlink(fifo, link);
  struct Row {
    std::string path;
    const char* error;
  };
  const Row rows[] = {
      {fifo, "not a regular file"},
      {link, "not a regular file"},
      {"/dev/null", "not a regular file"},
      {temp.path().string(), "Is a directory"},
      {(temp.path() / "missing.gpx").string(), "No such file or directory"},
  };
  FileChunkReader reader;
  for (const Row& row : rows) {
    std::string error;
    EXPECT_FALSE(reader.open(row.path, error)) << row.path;
    EXPECT_EQ(error, row.error) << row.path;
  }
}

}  // namespace
}  // namespace velotrak
