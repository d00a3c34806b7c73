// The files rsfile reads and writes, its messages and its progress line.
#ifndef RSFILE_FILES_HPP
#define RSFILE_FILES_HPP

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace rsfile {

// A message on stderr, after "rsfile: ".
__attribute__((format(printf, 1, 2))) void complain(const char* format, ...);

struct Progress {
  const char* action;
  uint64_t total;
  bool shown;
  int lastPercent;
  std::chrono::steady_clock::time_point started;
};

Progress startProgress(const char* action, uint64_t total, bool forced);
void showProgress(Progress& progress, uint64_t done);

// "-" names the standard input or output.
bool isStandardStream(const char* path);
const char* displayName(const char* path, bool output);

// A whole file mapped for reading; empty files map nothing. The standard
// input, unless it is a regular file, is first copied to an unnamed
// temporary file, since decoding needs all of it at once.
struct MappedFile {
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  int descriptor = -1;
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
  mode_t mode = 0;
};

bool mapFile(const char* path, MappedFile& file);

// Writing to the file being read would destroy it before it is read.
bool sameFile(const char* first, const char* second);

// An output goes to a temporary file beside its target and takes the
// target's name only when it is complete, so a failed or interrupted run
// leaves the target as it was. The standard output, and a target that is
// not a regular file (a device, a pipe), are written directly.
struct Output {
  std::string target;  // empty for a direct output
  std::string temporary;
  std::string name;  // for messages
  std::FILE* stream = nullptr;
  bool direct = false;
  bool replace = false;  // the target may exist and is replaced
  int error = 0;         // the first write error
};

// Opens path for writing as above; replace lets it replace an existing file.
bool openOutput(const char* path, bool replace, Output& output);
bool writeOutput(Output& output, std::span<const uint8_t> bytes);
// Gives the output its name (or, with keep false, removes it); the mode is
// that of the new file. Returns false with a message if anything failed.
bool finishOutput(Output& output, bool keep, mode_t mode);
// The mode a new file gets: 0666 less the umask.
mode_t newFileMode();

}  // namespace rsfile

#endif
