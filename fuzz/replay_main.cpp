// Replays inputs through a fuzz target without libFuzzer, so that every
// compiler and platform the library builds on runs the committed corpora
// under its own tests. Each argument is an input file or a directory whose
// files (not its subdirectories) are inputs; they run in name order, so a
// failure repeats. A failed oracle aborts inside the target, which names the
// requirement; the driver prints each input's name before running it, so
// the log also names the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files an argument names, in name order; empty when it names nothing
// readable.
std::vector<fs::path> inputsOf(const fs::path& argument) {
  std::error_code error;
  if (!fs::is_directory(argument, error)) {
    return fs::is_regular_file(argument, error) ? std::vector<fs::path>{argument} : std::vector<fs::path>{};
  }
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool readBytes(const fs::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INPUT-OR-DIRECTORY...\n", argv[0]);
    return 2;
  }
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::vector<fs::path> files = inputsOf(argv[i]);
    // An argument that yields no input is a mistake in the test's set-up,
    // not an empty pass.
    if (files.empty()) {
      std::fprintf(stderr, "%s: no inputs in %s\n", argv[0], argv[i]);
      return 2;
    }
    for (const fs::path& file : files) {
      std::vector<uint8_t> bytes;
      if (!readBytes(file, bytes)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], file.string().c_str());
        return 2;
      }
      std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  std::printf("%zu inputs replayed\n", replayed);
  return 0;
}
