// The host's two pieces of the import: the chunked file reader and the
// child process runner (here running sh and printf in gpsbabel's place).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/file_chunk_reader.h"
#include "host/gpsbabel_process.h"
#include "temp_directory.h"

namespace velotrak {
namespace {

TEST(FileChunkReaderTest, ReadsAFileWholeInChunks) {
  TempDirectory temp;
  const std::string path = (temp.path() / "big.gpx").string();
  std::string content;
  // The lines add up to 1088890 bytes, enough to need more than one chunk.
  for (int i = 0; i < 100000; ++i) content += "line " + std::to_string(i) + "\n";
  std::ofstream(path, std::ios::binary) << content;

  FileChunkReader reader;
  std::string error, read;
  ASSERT_TRUE(reader.open(path, error)) << error;
  std::size_t chunks = 0;
  // Both a false return and an empty chunk end the loop. If reading stops early, the comparison of
  // the contents below shows it.
  for (std::string_view chunk; reader.next(chunk, error) && !chunk.empty(); ++chunks) {
    EXPECT_LE(chunk.size(), FileChunkReader::chunk_size);
    read.append(chunk);
  }
  EXPECT_EQ(read, content);
  EXPECT_GT(chunks, 1u);
  reader.close();
  // Closing a reader that is already closed must do no harm.
  reader.close();
}

TEST(FileChunkReaderTest, TellsWhyAFileCannotBeRead) {
  TempDirectory temp;
  FileChunkReader reader;
  std::string error;
  EXPECT_FALSE(reader.open((temp.path() / "missing.gpx").string(), error));
  EXPECT_EQ(error, "No such file or directory");
  // The same reader is used again after a failed open, and the new reason replaces the old one.
  EXPECT_FALSE(reader.open(temp.path().string(), error));
  EXPECT_EQ(error, "Is a directory");
}

// Runs `program arguments...`, collecting its standard output.
GpsbabelOutcome run(const std::string& program, const std::vector<std::string>& arguments,
                    std::string& output, const ChunkSource* input = nullptr) {
  GpsbabelProcess process(program);
  // The consumer returns true to ask for more output. A null input means that no source feeds the
  // program.
  return process.run(arguments, input, [&](std::string_view chunk) {
    output.append(chunk);
    return true;
  });
}

TEST(GpsbabelProcessTest, ArgumentsReachTheProgramAsTheyAre) {
  std::string output;
  // No shell comes between, or $HOME would be expanded and the backquotes run. printf repeats its
  // format for each argument, so a | marks where each one ends.
  const GpsbabelOutcome outcome = run("printf", {"%s|", "$HOME", "a b;*", "`x`"}, output);
  EXPECT_EQ(outcome.status, GpsbabelOutcome::Status::finished);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(output, "$HOME|a b;*|`x`|");
}

TEST(GpsbabelProcessTest, ExitStatusAndTheEndOfItsErrorOutput) {
  std::string output;
  const GpsbabelOutcome outcome =
      run("sh",
          {"-c",
           "i=0; while [ $i -lt 2000 ]; do echo line $i >&2; i=$((i+1)); done; "
           "echo out; exit 3"},
          output);
  EXPECT_EQ(outcome.status, GpsbabelOutcome::Status::finished);
  EXPECT_EQ(outcome.exit_status, 3);
  EXPECT_EQ(output, "out\n");
  // The message has a size limit, and what is kept is the end of the error output, where the last
  // lines stand.
  EXPECT_LE(outcome.message.size(), GpsbabelProcess::kept_error_size);
  EXPECT_TRUE(outcome.message.ends_with("line 1998\nline 1999\n")) << outcome.message;
}

TEST(GpsbabelProcessTest, StandardInputIsASeekableCopyOfTheSource) {
  // The chunks are views into these strings, so the strings must outlive the run.
  std::vector<std::string> pieces = {"first ", "second ", "third"};
  std::size_t next = 0;
  const ChunkSource source = [&](std::string_view& chunk, std::string&) {
    // An empty chunk together with true tells the process runner that the input has ended.
    chunk = next < pieces.size() ? std::string_view(pieces[next++]) : std::string_view();
    return true;
  };
  std::string output;
  // Opening /dev/stdin again starts a regular file from its beginning,
  // where a pipe would give nothing more.
  const GpsbabelOutcome outcome = run("sh", {"-c", "cat; cat /dev/stdin"}, output, &source);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(output, "first second thirdfirst second third");
}

TEST(GpsbabelProcessTest, StopsReadingWhenTheConsumerHasHadEnough) {
  GpsbabelProcess process("sh");
  std::size_t chunks = 0;
  const GpsbabelOutcome outcome =
      process.run({"-c", "yes"}, nullptr, [&](std::string_view) { return ++chunks < 3; });
  // Stopping early still counts as finished; the exit status alone shows that the program was cut
  // off.
  EXPECT_EQ(outcome.status, GpsbabelOutcome::Status::finished);
  EXPECT_EQ(chunks, 3u);
  EXPECT_NE(outcome.exit_status, 0);  // ended by the broken pipe
}

TEST(GpsbabelProcessTest, MissingProgramAndFailingInput) {
  std::string output;
  // A program that cannot be found has a status of its own, apart from one that ran and failed.
  EXPECT_EQ(run("velotrak-no-such-gpsbabel", {"-V"}, output).status,
            GpsbabelOutcome::Status::not_installed);
  // Returning false reports a failed source, unlike an empty chunk with true, which is a normal
  // end.
  const ChunkSource failing = [](std::string_view&, std::string& error) {
    error = "gzip data cut short";
    return false;
  };
  const GpsbabelOutcome outcome = run("cat", {}, output, &failing);
  EXPECT_EQ(outcome.status, GpsbabelOutcome::Status::input_failed);
  // The source's own error text becomes the message, whatever cat did with its input.
  EXPECT_EQ(outcome.message, "gzip data cut short");
}

}  // namespace
}  // namespace velotrak
