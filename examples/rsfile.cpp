// rsfile: protects a file with the Reed-Solomon code RS(255,223) over
// GF(2^8), and gets it back, or repairs it in place, after damage.
//
// The protected file is a header codeword followed by blocks. A block holds
// up to 128 codewords, interleaved: byte j of codeword i of a block of depth
// d lies at offset j * d + i. So the block starts with its d * 223 data
// bytes in their original order, followed by the parity, and a burst of up
// to 16 * d damaged bytes costs each codeword at most the 16 symbols it can
// correct. The last block is as deep as the codewords left over; the last
// codeword's message is padded with zeros.
//
// The header is itself a codeword, so it survives the same damage: its
// message is the magic "RSFILE", a format byte 0x1A and version 1, the
// original length (8 bytes, little-endian) and the depth (4 bytes), then
// zeros.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "rukot.hpp"

namespace {

constexpr int32_t kN = 255;
constexpr int32_t kK = 223;
constexpr uint8_t kFirstRoot = 2;
constexpr uint32_t kGeneratingPolynomial = 0x11D;
constexpr uint64_t kDepth = 128;
constexpr uint64_t kMaxDepth = 1024;
constexpr std::array<uint8_t, 8> kMagic = {'R', 'S', 'F', 'I', 'L', 'E', 0x1A, 1};
// Files at least this large show a progress line, when stderr is a terminal.
constexpr uint64_t kProgressThreshold = 8u << 20;

enum Exit { kExitOk = 0, kExitDamaged = 1, kExitBadInput = 2 };

struct Codec {
  rukot::Field field;
  rukot::Encoder encoder;
  rukot::Decoder decoder;
};

struct Header {
  uint64_t length = 0;  // bytes of the original file
  uint64_t depth = kDepth;
};

struct Layout {
  uint64_t codewords = 0;
  uint64_t protectedSize = 0;
};

// What decoding found, for the report at the end.
struct Tally {
  uint64_t correctedSymbols = 0;
  uint64_t correctedCodewords = 0;
  uint64_t lostCodewords = 0;
  std::vector<uint64_t> damagedBlocks;
};

struct Progress {
  const char* action;
  uint64_t total;
  bool shown;
  int lastPercent;
};

__attribute__((format(printf, 1, 2))) void complain(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fprintf(stderr, "rsfile: ");
  std::vfprintf(stderr, format, arguments);
  std::fprintf(stderr, "\n");
  va_end(arguments);
}

int usage() {
  std::fprintf(stderr,
               "usage: rsfile encode INPUT PROTECTED   protect INPUT, writing PROTECTED\n"
               "       rsfile decode PROTECTED OUTPUT  correct PROTECTED and write the original to OUTPUT\n"
               "       rsfile repair PROTECTED         correct PROTECTED in place\n"
               "A block of 128 codewords survives a burst of 2048 damaged bytes.\n"
               "Exit status: 0 done, 1 damage beyond repair (the rest is still written), 2 bad usage or "
               "input.\n");
  return kExitBadInput;
}

bool makeCodec(Codec& codec) {
  auto field = rukot::Field::create(kGeneratingPolynomial);
  if (!field) return false;
  auto encoder = rukot::Encoder::create(field.value, kN, kK, kFirstRoot);
  auto decoder = rukot::Decoder::create(field.value, kN, kK, kFirstRoot);
  if (!encoder || !decoder) return false;
  codec = {std::move(field.value), std::move(encoder.value), std::move(decoder.value)};
  return true;
}

Layout layoutOf(const Header& header) {
  const uint64_t codewords = header.length / kK + (header.length % kK != 0 ? 1 : 0);
  return {codewords, kN + codewords * kN};
}

bool sizeOf(std::FILE* file, uint64_t& size) {
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

void showProgress(Progress& progress, uint64_t done) {
  if (!progress.shown) return;
  const int percent = static_cast<int>(done * 100 / progress.total);
  if (percent == progress.lastPercent) return;
  progress.lastPercent = percent;
  std::fprintf(stderr, "\rrsfile %s: %3d%% of %.1f MiB", progress.action, percent,
               static_cast<double>(progress.total) / (1 << 20));
  if (done == progress.total) std::fprintf(stderr, "\n");
}

// Writing to the file being read would destroy it before it is read. The
// file system's own identity of the files decides: Windows' stat reports
// the inode number 0 for every file.
bool sameFile(const char* first, const char* second) {
  std::error_code error;
  return std::filesystem::equivalent(first, second, error);
}

Progress startProgress(const char* action, uint64_t total) {
  return {action, total, total >= kProgressThreshold && isatty(fileno(stderr)) != 0, -1};
}

void storeLittleEndian(uint8_t* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t loadLittleEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

std::array<uint8_t, kK> headerMessage(const Header& header) {
  std::array<uint8_t, kK> message{};
  std::copy(kMagic.begin(), kMagic.end(), message.begin());
  storeLittleEndian(message.data() + 8, header.length, 8);
  storeLittleEndian(message.data() + 16, header.depth, 4);
  return message;
}

bool parseHeader(std::span<const uint8_t> message, Header& header) {
  if (!std::equal(kMagic.begin(), kMagic.end(), message.begin())) return false;
  header.length = loadLittleEndian(message.data() + 8, 8);
  header.depth = loadLittleEndian(message.data() + 16, 4);
  return header.depth >= 1 && header.depth <= kMaxDepth && header.length <= UINT64_MAX / kN;
}

// Codeword i of a block of the given depth: its bytes j at j * depth + i.
void gather(std::span<const uint8_t> block, uint64_t depth, uint64_t i, std::span<uint8_t> codeword) {
  for (std::size_t j = 0; j < codeword.size(); ++j) codeword[j] = block[j * depth + i];
}

void scatter(std::span<const uint8_t> codeword, uint64_t depth, uint64_t i, std::span<uint8_t> block) {
  for (std::size_t j = 0; j < codeword.size(); ++j) block[j * depth + i] = codeword[j];
}

uint64_t depthOfBlock(const Layout& layout, const Header& header, uint64_t block) {
  return std::min(header.depth, layout.codewords - block * header.depth);
}

int encodeFile(Codec& codec, const char* inputPath, const char* protectedPath) {
  std::FILE* input = std::fopen(inputPath, "rb");
  if (input == nullptr) {
    complain("cannot open %s: %s", inputPath, std::strerror(errno));
    return kExitBadInput;
  }
  Header header;
  if (!sizeOf(input, header.length)) {
    complain("%s is not a regular file", inputPath);
    std::fclose(input);
    return kExitBadInput;
  }
  std::FILE* output = std::fopen(protectedPath, "wb");
  if (output == nullptr) {
    complain("cannot create %s: %s", protectedPath, std::strerror(errno));
    std::fclose(input);
    return kExitBadInput;
  }

  const Layout layout = layoutOf(header);
  std::array<uint8_t, kN> codeword{};
  bool written = codec.encoder.encode(headerMessage(header), codeword) == rukot::Status::ok &&
                 std::fwrite(codeword.data(), 1, kN, output) == kN;
  std::vector<uint8_t> block(kN * header.depth);
  std::array<uint8_t, kK> message{};
  Progress progress = startProgress("encode", header.length);
  uint64_t done = 0;
  for (uint64_t b = 0; written && b * header.depth < layout.codewords; ++b) {
    const uint64_t depth = depthOfBlock(layout, header, b);
    const std::span<uint8_t> data(block.data(), kK * depth);
    const std::size_t count = std::min<uint64_t>(data.size(), header.length - done);
    if (std::fread(data.data(), 1, count, input) != count) {
      complain("%s changed or could not be read while it was being protected", inputPath);
      written = false;
      break;
    }
    std::fill(data.begin() + static_cast<std::ptrdiff_t>(count), data.end(), 0);
    for (uint64_t i = 0; i < depth; ++i) {
      gather(data, depth, i, message);
      written = written && codec.encoder.encode(message, codeword) == rukot::Status::ok;
      scatter(codeword, depth, i, block);
    }
    written = written && std::fwrite(block.data(), 1, kN * depth, output) == kN * depth;
    done += count;
    showProgress(progress, done);
  }
  std::fclose(input);
  if (std::fclose(output) != 0 || !written) {
    complain("could not write %s", protectedPath);
    return kExitBadInput;
  }
  std::printf("rsfile: %s protected: %llu bytes in %llu codewords, %s is %llu bytes\n", inputPath,
              static_cast<unsigned long long>(header.length),
              static_cast<unsigned long long>(layout.codewords), protectedPath,
              static_cast<unsigned long long>(layout.protectedSize));
  return kExitOk;
}

// Corrects the codewords of one block in place; reports whether any byte
// of the block changed.
bool correctBlock(Codec& codec, std::span<uint8_t> block, uint64_t depth, uint64_t index, Tally& tally) {
  std::array<uint8_t, kN> codeword{};
  bool changed = false;
  bool lost = false;
  for (uint64_t i = 0; i < depth; ++i) {
    gather(block, depth, i, codeword);
    const auto result = codec.decoder.decode(codeword);
    if (!result) {
      ++tally.lostCodewords;
      lost = true;
      continue;
    }
    if (result.value.count == 0) continue;
    tally.correctedSymbols += static_cast<uint64_t>(result.value.count);
    ++tally.correctedCodewords;
    scatter(codeword, depth, i, block);
    changed = true;
  }
  if (lost) tally.damagedBlocks.push_back(index);
  return changed;
}

// Opens a protected file, corrects its header and checks that the file has
// the size the header gives.
std::FILE* openProtected(Codec& codec, const char* path, bool repairing, Header& header, Layout& layout,
                         Tally& tally) {
  std::FILE* file = std::fopen(path, repairing ? "r+b" : "rb");
  if (file == nullptr) {
    complain("cannot open %s: %s", path, std::strerror(errno));
    return nullptr;
  }
  uint64_t size = 0;
  std::array<uint8_t, kN> codeword{};
  if (!sizeOf(file, size)) {
    complain("%s is not a regular file", path);
    std::fclose(file);
    return nullptr;
  }
  if (std::fread(codeword.data(), 1, kN, file) != kN) {
    complain("%s is not a file protected by rsfile: it is too short", path);
    std::fclose(file);
    return nullptr;
  }
  const auto result = codec.decoder.decode(codeword);
  if (!result || !parseHeader(std::span(codeword).first(kK), header)) {
    complain("%s is not a file protected by rsfile, or its header is damaged beyond repair", path);
    std::fclose(file);
    return nullptr;
  }
  const bool headerChanged = result.value.count != 0;
  tally.correctedSymbols += static_cast<uint64_t>(result.value.count);
  tally.correctedCodewords += headerChanged ? 1 : 0;
  layout = layoutOf(header);
  if (size != layout.protectedSize) {
    complain("%s is %s: its header gives %llu bytes, the file has %llu", path,
             size < layout.protectedSize ? "truncated" : "longer than written",
             static_cast<unsigned long long>(layout.protectedSize), static_cast<unsigned long long>(size));
    std::fclose(file);
    return nullptr;
  }
  // Repair puts the corrected header back before the blocks follow it.
  if (headerChanged && repairing &&
      (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(codeword.data(), 1, kN, file) != kN ||
       std::fseek(file, kN, SEEK_SET) != 0)) {
    complain("could not write %s", path);
    std::fclose(file);
    return nullptr;
  }
  return file;
}

void report(const char* path, const Header& header, const Tally& tally) {
  std::printf("rsfile: %s: %llu symbols corrected in %llu codewords\n", path,
              static_cast<unsigned long long>(tally.correctedSymbols),
              static_cast<unsigned long long>(tally.correctedCodewords));
  if (tally.lostCodewords == 0) return;
  std::fprintf(stderr, "rsfile: %s: %llu codewords could not be corrected; damaged data remains in\n", path,
               static_cast<unsigned long long>(tally.lostCodewords));
  constexpr std::size_t kListed = 10;
  for (std::size_t i = 0; i < std::min(kListed, tally.damagedBlocks.size()); ++i) {
    const uint64_t first = tally.damagedBlocks[i] * header.depth * kK;
    const uint64_t last = std::min(first + header.depth * kK, header.length) - 1;
    std::fprintf(stderr, "  block %llu: original bytes %llu .. %llu\n",
                 static_cast<unsigned long long>(tally.damagedBlocks[i]),
                 static_cast<unsigned long long>(first), static_cast<unsigned long long>(last));
  }
  if (tally.damagedBlocks.size() > kListed) {
    std::fprintf(stderr, "  and %zu more blocks\n", tally.damagedBlocks.size() - kListed);
  }
}

// decode writes the original bytes to output; repair (output null) writes
// corrected blocks back into the protected file.
int correctFile(Codec& codec, const char* protectedPath, const char* outputPath) {
  const bool repairing = outputPath == nullptr;
  Header header;
  Layout layout;
  Tally tally;
  std::FILE* file = openProtected(codec, protectedPath, repairing, header, layout, tally);
  if (file == nullptr) return kExitBadInput;
  std::FILE* output = repairing ? nullptr : std::fopen(outputPath, "wb");
  if (!repairing && output == nullptr) {
    complain("cannot create %s: %s", outputPath, std::strerror(errno));
    std::fclose(file);
    return kExitBadInput;
  }

  std::vector<uint8_t> block(kN * header.depth);
  Progress progress = startProgress(repairing ? "repair" : "decode", layout.protectedSize);
  bool fine = true;
  uint64_t offset = kN;
  uint64_t written = 0;
  for (uint64_t b = 0; fine && b * header.depth < layout.codewords; ++b) {
    const uint64_t depth = depthOfBlock(layout, header, b);
    const std::span<uint8_t> bytes(block.data(), kN * depth);
    fine = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool changed = fine && correctBlock(codec, bytes, depth, b, tally);
    if (fine && repairing && changed) {
      fine = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
             std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
             std::fseek(file, 0, SEEK_CUR) == 0;
    }
    if (fine && !repairing) {
      const std::size_t count = std::min<uint64_t>(kK * depth, header.length - written);
      fine = std::fwrite(bytes.data(), 1, count, output) == count;
      written += count;
    }
    offset += bytes.size();
    showProgress(progress, offset);
  }
  fine = std::fclose(file) == 0 && fine;
  if (output != nullptr) fine = std::fclose(output) == 0 && fine;
  if (!fine) {
    complain("could not read or write %s", repairing ? protectedPath : outputPath);
    return kExitBadInput;
  }
  report(protectedPath, header, tally);
  return tally.lostCodewords == 0 ? kExitOk : kExitDamaged;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  const bool known = (command == "encode" && argc == 4) || (command == "decode" && argc == 4) ||
                     (command == "repair" && argc == 3);
  if (!known) return usage();
  if (argc == 4 && sameFile(argv[2], argv[3])) {
    complain("%s and %s are the same file", argv[2], argv[3]);
    return kExitBadInput;
  }
  Codec codec;
  if (!makeCodec(codec)) {
    std::fprintf(stderr, "rsfile: the Reed-Solomon codec could not be set up\n");
    return kExitBadInput;
  }
  if (command == "encode") return encodeFile(codec, argv[2], argv[3]);
  return correctFile(codec, argv[2], command == "decode" ? argv[3] : nullptr);
}
