// Opening a file that a directory search found, on the real file system:
// a FIFO or a device is refused at once, a regular file reads as usual.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "platform/file_system.h"
#include "support/scratch_folder.h"

namespace piyomaru {
namespace {

class OpenRegularFile : public ScratchDirTest {};

TEST_F(OpenRegularFile, OnlyRegularFilesOpen) {
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No one writes to the FIFO: an open that waited would never return.
  for (const std::string& path : {fifo, std::string("/dev/null"), dir_}) {
    std::string error;
    EXPECT_EQ(fs->openRegularFile(path, &error), nullptr) << path;
    EXPECT_EQ(error, kNotRegularFile) << path;
  }
  std::string error;
  EXPECT_EQ(fs->openRegularFile(dir_ + "/missing", &error), nullptr);
  EXPECT_EQ(error, "No such file or directory");

  const std::string file = write("file.txt", "abc\n", 0644);
  std::unique_ptr<ByteSource> source = fs->openRegularFile(file, &error);
  ASSERT_NE(source, nullptr) << error;
  char buffer[16];
  EXPECT_EQ(source->read(buffer, sizeof buffer, &error), 4);
  EXPECT_EQ(std::string(buffer, 4), "abc\n");
  EXPECT_EQ(source->read(buffer, sizeof buffer, &error), 0);
}

}  // namespace
}  // namespace piyomaru
