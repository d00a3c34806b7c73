// rsfile: protects a file with the Reed-Solomon code RS(255,223) over
// GF(2^8), checks it, and gets it back or repairs it after damage, saying
// exactly which bytes, if any, could not be restored.
//
// Format 2. A protected file is
//
//   [start frame] [block 0] [block 1] ... [block B-1] [end frame]
//
// and every block is a frame followed by its body.
//
// A frame is an 80-byte codeword of the shortened code RS(80,48), which
// corrects 16 bad bytes. Its 48 message bytes: the magic "RSFILE", 0x1A
// and the format version 2 (which is also the marker a scan looks for),
// the file's identifier (8 bytes), the original length (8), the depth
// (4), the index (8: the block's number, or all ones for the start frame
// and all ones but the lowest bit for the end frame), then zeros. All
// integers are little-endian. Every frame carries the whole header, so the
// header is stored once per block besides the two copies at the ends, and
// a frame found by scanning says which block follows it.
//
// A body holds depth codewords of RS(255,223), interleaved: symbol j of
// codeword i lies at offset row * depth + i, where the rows are the data
// rows 0 .. R-1 and then the 32 parity rows. So a burst of 16 * depth bytes
// costs every codeword at most the 16 symbols it can correct, and the data
// rows, read in order, are the block's data: its payload, zeros, and at
// their end an 8-byte XXH3 checksum of everything before it, seeded with
// the identifier and the block index. The parity rows are stored xored
// with a key stream drawn from the same seed: a codeword read from the
// wrong place (another block, or this one a few rows off, which for a
// cyclic code is nearly a codeword too) then lies far from every codeword
// instead of being "corrected" into wrong data, and a zeroed or filled
// stretch is not a codeword either. Every block but the last has R = 223
// data rows and carries 223 * depth - 8 payload bytes; the last has just
// the rows it needs, and its codewords' data symbols R .. 222 are zeros
// that are not stored (a shortened code), so the last block keeps the
// full depth and with it the same protection.
//
// Decoding maps the file, finds every frame by its marker, takes the
// header the most copies agree on, and places each block from the frames
// around it. Bytes the file lacks become erasures, so a truncated file or
// one with a stretch cut out decodes as far as the code allows; after a
// cut, later blocks are found by their frames. A block that does not
// decode otherwise is tried with its long runs of zeros as erasures. A block counts as restored
// only when its checksum matches after correction.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "rukot.h"

#ifndef RSFILE_VERSION
#define RSFILE_VERSION "unknown"
#endif

namespace {

constexpr int32_t kN = 255;
constexpr int32_t kK = 223;
constexpr int32_t kParity = kN - kK;
constexpr int32_t kFrameN = 80;
constexpr int32_t kFrameK = 48;
constexpr uint8_t kFirstRoot = 2;
constexpr std::array<uint8_t, 9> kFieldPolynomial = {1, 0, 1, 1, 1, 0, 0, 0, 1};  // x^8+x^4+x^3+x^2+1
constexpr int kFormatVersion = 2;
constexpr std::array<uint8_t, 8> kMagic = {'R', 'S', 'F', 'I', 'L', 'E', 0x1A, kFormatVersion};
constexpr uint64_t kStartIndex = UINT64_MAX;
constexpr uint64_t kEndIndex = UINT64_MAX - 1;
constexpr uint64_t kChecksumSize = 8;
// 256 codewords per block: a burst of 4 KiB costs each of them 16 symbols.
constexpr uint64_t kDefaultDepth = 256;
constexpr uint64_t kMaxDepth = 4096;
// Keeps every offset of a protected file far inside 63 bits.
constexpr uint64_t kMaxLength = uint64_t{1} << 56;
// Files at least this large show a progress line, when stderr is a terminal.
constexpr uint64_t kProgressThreshold = 8u << 20;

enum Exit {
  kExitIntact = 0,
  kExitCorrected = 1,
  kExitLost = 2,
  kExitNotProtected = 3,
  kExitInputOutput = 4,
  kExitUsage = 5,
};

const char kHelp[] =
    "usage: rsfile [OPTIONS] encode INPUT PROTECTED   protect INPUT, writing PROTECTED\n"
    "       rsfile [OPTIONS] decode PROTECTED OUTPUT  correct PROTECTED, write the original to OUTPUT\n"
    "       rsfile [OPTIONS] verify PROTECTED         check PROTECTED, write nothing\n"
    "       rsfile [OPTIONS] repair PROTECTED         correct PROTECTED and rewrite it\n"
    "       rsfile --help | --version\n"
    "\n"
    "Protects a file with the Reed-Solomon code RS(255,223) over GF(2^8): 14 % of\n"
    "parity, interleaved in blocks, each block with an XXH3 checksum and a frame\n"
    "that carries a copy of the header. The header is stored at the start, at the\n"
    "end and before every block, so no single damaged stretch loses it.\n"
    "\n"
    "decode restores every block whose checksum matches after correction. Missing\n"
    "bytes (a truncated file, a stretch cut out), and long runs of zeros in a\n"
    "block that does not decode otherwise, count as erasures; blocks after a cut\n"
    "are found again by their frames. OUTPUT always has the original length;\n"
    "bytes that could not be restored are listed, as offsets into the original,\n"
    "in lines 'lost FIRST..LAST' (inclusive) on stdout, and are left as found.\n"
    "repair rewrites PROTECTED in full (through a temporary file beside it, then\n"
    "renamed over it); blocks it cannot restore keep their old checksums, so the\n"
    "damage stays visible.\n"
    "\n"
    "Options:\n"
    "  -d, --depth N   encode: codewords per block, 1 .. 4096 (default 256). A block\n"
    "                  survives any burst of 16 * N bytes (4 KiB by default), and a\n"
    "                  zeroed or missing stretch of 32 * N bytes; its body takes\n"
    "                  255 * N bytes\n"
    "  -q, --quiet     no report of corrections; errors and losses still show\n"
    "      --progress  show progress on stderr even when it is not a terminal\n"
    "                  (it shows on a terminal for files of 8 MiB or more)\n"
    "  -h, --help      this text, on stdout\n"
    "  -V, --version   version of rsfile, of its format and of the library\n"
    "\n"
    "Exit status:\n"
    "  0  no damage found; the output (decode) is exact; encode succeeded\n"
    "  1  damage found and all of it corrected; the output is exact\n"
    "  2  some bytes could not be restored (listed); the output is written,\n"
    "     exact everywhere else\n"
    "  3  not a file protected by rsfile (format 2), or no copy of its header\n"
    "     could be read; nothing written\n"
    "  4  a file could not be opened, read or written\n"
    "  5  bad usage\n";

__attribute__((format(printf, 1, 2))) void complain(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fprintf(stderr, "rsfile: ");
  std::vfprintf(stderr, format, arguments);
  std::fprintf(stderr, "\n");
  va_end(arguments);
}

// ---------------------------------------------------------------------------
// The library's records, in memory this tool owns. A record points into
// itself and to its field, so none of these may move once initialised.

struct Field {
  Field() = default;
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;
  std::unique_ptr<uint8_t[]> record;
  const GFContext_8u* get() const { return reinterpret_cast<const GFContext_8u*>(record.get()); }
};

bool initField(Field& field) {
  int32_t size = 0;
  if (ruksGFGetSize_8u(8, &size) != StatusOk) return false;
  field.record = std::make_unique<uint8_t[]>(static_cast<std::size_t>(size));
  return ruksGFInit_8u(8, kFieldPolynomial.data(), reinterpret_cast<GFContext_8u*>(field.record.get())) ==
         StatusOk;
}

// An (n, k) code: its encoder and Berlekamp-Massey decoder with their scratch.
struct Code {
  Code() = default;
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  int32_t n = 0;
  int32_t k = 0;
  std::unique_ptr<uint8_t[]> encoder;
  std::unique_ptr<uint8_t[]> decoder;
  std::vector<uint8_t> encodeScratch;
  std::vector<uint8_t> decodeScratch;

  const RSEncodeContext_8u* encoderRecord() const {
    return reinterpret_cast<const RSEncodeContext_8u*>(encoder.get());
  }
  const RSDecodeContext_8u* decoderRecord() const {
    return reinterpret_cast<const RSDecodeContext_8u*>(decoder.get());
  }
};

bool initCode(const Field& field, int32_t n, int32_t k, Code& code) {
  int32_t encoderSize = 0;
  int32_t decoderSize = 0;
  if (ruksRSEncodeGetSize_8u(n, k, &encoderSize) != StatusOk ||
      ruksRSDecodeGetSize_8u(n, k, &decoderSize) != StatusOk) {
    return false;
  }
  code.n = n;
  code.k = k;
  code.encoder = std::make_unique<uint8_t[]>(static_cast<std::size_t>(encoderSize));
  code.decoder = std::make_unique<uint8_t[]>(static_cast<std::size_t>(decoderSize));
  if (ruksRSEncodeInit_8u(n, k, field.get(), kFirstRoot,
                          reinterpret_cast<RSEncodeContext_8u*>(code.encoder.get())) != StatusOk ||
      ruksRSDecodeInit_8u(n, k, field.get(), kFirstRoot,
                          reinterpret_cast<RSDecodeContext_8u*>(code.decoder.get())) != StatusOk) {
    return false;
  }
  int32_t encodeScratch = 0;
  int32_t decodeScratch = 0;
  if (ruksRSEncodeGetBufferSize_8u(code.encoderRecord(), &encodeScratch) != StatusOk ||
      ruksRSDecodeBMGetBufferSize_8u(code.decoderRecord(), &decodeScratch) != StatusOk) {
    return false;
  }
  code.encodeScratch.resize(static_cast<std::size_t>(encodeScratch));
  code.decodeScratch.resize(static_cast<std::size_t>(decodeScratch));
  return true;
}

bool encodeWord(Code& code, const uint8_t* message, uint8_t* codeword) {
  return ruksRSEncode_8u(message, codeword, code.encoderRecord(), code.encodeScratch.data()) == StatusOk;
}

// Corrects word in place; the library leaves a word it cannot correct as it was.
bool decodeWord(Code& code, std::span<const int32_t> erasures, uint8_t* word) {
  if (erasures.size() > static_cast<std::size_t>(code.n - code.k)) return false;
  return ruksRSDecodeBM_8u(erasures.empty() ? nullptr : erasures.data(),
                           static_cast<int32_t>(erasures.size()), word, code.decoderRecord(),
                           code.decodeScratch.data()) == StatusOk;
}

struct Codecs {
  Codecs() = default;
  Codecs(const Codecs&) = delete;
  Codecs& operator=(const Codecs&) = delete;
  Field field;
  Code block;
  Code frame;
};

bool initCodecs(Codecs& codecs) {
  return initField(codecs.field) && initCode(codecs.field, kN, kK, codecs.block) &&
         initCode(codecs.field, kFrameN, kFrameK, codecs.frame);
}

// ---------------------------------------------------------------------------
// Geometry

struct Header {
  uint64_t id = 0;
  uint64_t length = 0;  // bytes of the original file
  uint64_t depth = kDefaultDepth;
  auto operator<=>(const Header&) const = default;
};

struct Geometry {
  Header header;
  uint64_t blocks = 0;
  uint64_t payloadPerBlock = 0;
  uint64_t lastRows = 0;  // data rows of the last block
};

Geometry geometryOf(const Header& header) {
  Geometry geometry{header, 0, header.depth * kK - kChecksumSize, kK};
  if (header.length == 0) return geometry;
  geometry.blocks = (header.length + geometry.payloadPerBlock - 1) / geometry.payloadPerBlock;
  const uint64_t lastPayload = header.length - (geometry.blocks - 1) * geometry.payloadPerBlock;
  geometry.lastRows = (lastPayload + kChecksumSize + header.depth - 1) / header.depth;
  return geometry;
}

uint64_t dataRows(const Geometry& geometry, uint64_t block) {
  return block + 1 == geometry.blocks ? geometry.lastRows : kK;
}

uint64_t bodySize(const Geometry& geometry, uint64_t block) {
  return (dataRows(geometry, block) + kParity) * geometry.header.depth;
}

uint64_t payloadSize(const Geometry& geometry, uint64_t block) {
  return block + 1 == geometry.blocks ? geometry.header.length - block * geometry.payloadPerBlock
                                      : geometry.payloadPerBlock;
}

// Where block v starts in an undamaged file; v = blocks gives the end frame.
uint64_t blockStart(const Geometry& geometry, uint64_t v) {
  const uint64_t full = kFrameN + (kK + kParity) * geometry.header.depth;
  if (v < geometry.blocks) return kFrameN + v * full;
  if (geometry.blocks == 0) return kFrameN;
  return kFrameN + (geometry.blocks - 1) * full + kFrameN + bodySize(geometry, geometry.blocks - 1);
}

uint64_t protectedSize(const Geometry& geometry) { return blockStart(geometry, geometry.blocks) + kFrameN; }

uint64_t checksumSeed(const Header& header, uint64_t block) {
  return header.id ^ ((block + 1) * 0x9E3779B97F4A7C15u);
}

// The key stream over the parity rows, in body order (splitmix64).
void xorParityKey(const Header& header, uint64_t block, std::span<uint8_t> parity) {
  uint64_t state = checksumSeed(header, block) ^ 0x5851F42D4C957F2Du;
  for (std::size_t at = 0; at < parity.size(); at += 8) {
    state += 0x9E3779B97F4A7C15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    for (std::size_t i = 0; i < 8 && at + i < parity.size(); ++i)
      parity[at + i] ^= static_cast<uint8_t>(z >> (8 * i));
  }
}

void storeLittleEndian(uint8_t* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t loadLittleEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// The checksum is the data rows' last 8 bytes; it covers all before them.
bool checksumMatches(const Header& header, uint64_t block, std::span<const uint8_t> data) {
  const std::size_t covered = data.size() - kChecksumSize;
  return XXH3_64bits_withSeed(data.data(), covered, checksumSeed(header, block)) ==
         loadLittleEndian(data.data() + covered, kChecksumSize);
}

std::array<uint8_t, kFrameN> makeFrame(Codecs& codecs, const Header& header, uint64_t index) {
  std::array<uint8_t, kFrameN> frame{};
  std::copy(kMagic.begin(), kMagic.end(), frame.begin());
  storeLittleEndian(frame.data() + 8, header.id, 8);
  storeLittleEndian(frame.data() + 16, header.length, 8);
  storeLittleEndian(frame.data() + 24, header.depth, 4);
  storeLittleEndian(frame.data() + 28, index, 8);
  encodeWord(codecs.frame, frame.data(), frame.data());
  return frame;
}

// Symbol j of a codeword sits in body row j for data, row j - (223 - rows)
// for parity; data symbols rows .. 222 are the unstored zeros.
void gatherCodeword(std::span<const uint8_t> body, uint64_t depth, uint64_t rows, uint64_t i,
                    uint8_t* codeword) {
  for (uint64_t j = 0; j < rows; ++j) codeword[j] = body[j * depth + i];
  std::fill(codeword + rows, codeword + kK, 0);
  for (uint64_t p = 0; p < kParity; ++p) codeword[kK + p] = body[(rows + p) * depth + i];
}

void scatterCodeword(const uint8_t* codeword, uint64_t depth, uint64_t rows, uint64_t i,
                     std::span<uint8_t> body) {
  for (uint64_t j = 0; j < rows; ++j) body[j * depth + i] = codeword[j];
  for (uint64_t p = 0; p < kParity; ++p) body[(rows + p) * depth + i] = codeword[kK + p];
}

// ---------------------------------------------------------------------------
// Progress

struct Progress {
  const char* action;
  uint64_t total;
  bool shown;
  int lastPercent;
};

Progress startProgress(const char* action, uint64_t total, bool forced) {
  const bool shown = forced || (total >= kProgressThreshold && isatty(fileno(stderr)) != 0);
  return {action, total, shown && total > 0, -1};
}

void showProgress(Progress& progress, uint64_t done) {
  if (!progress.shown) return;
  const int percent = static_cast<int>(done * 100 / progress.total);
  if (percent == progress.lastPercent && done < progress.total) return;
  progress.lastPercent = percent;
  std::fprintf(stderr, "\rrsfile %s: %3d%% of %.1f MiB", progress.action, percent,
               static_cast<double>(progress.total) / (1 << 20));
  if (done >= progress.total) std::fprintf(stderr, "\n");
}

// ---------------------------------------------------------------------------
// Files

struct Options {
  uint64_t depth = kDefaultDepth;
  bool quiet = false;
  bool progress = false;
};

// A whole file mapped for reading; empty files map nothing.
struct MappedFile {
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (bytes != nullptr) munmap(const_cast<uint8_t*>(bytes), size);
    if (descriptor >= 0) close(descriptor);
  }
  int descriptor = -1;
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
  mode_t mode = 0;
};

bool mapFile(const char* path, MappedFile& file) {
  file.descriptor = open(path, O_RDONLY);
  if (file.descriptor < 0) {
    complain("cannot open %s: %s", path, std::strerror(errno));
    return false;
  }
  struct stat status {};
  if (fstat(file.descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    complain("%s is not a regular file", path);
    return false;
  }
  file.mode = status.st_mode & 07777;
  if (static_cast<uint64_t>(status.st_size) > SIZE_MAX) {
    complain("%s is too large to map on this machine", path);
    return false;
  }
  file.size = static_cast<std::size_t>(status.st_size);
  if (file.size == 0) return true;
  void* address = mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, file.descriptor, 0);
  if (address == MAP_FAILED) {
    complain("cannot map %s: %s", path, std::strerror(errno));
    return false;
  }
  file.bytes = static_cast<const uint8_t*>(address);
  return true;
}

// Writing to the file being read would destroy it before it is read.
bool sameFile(const char* first, const char* second) {
  struct stat a {};
  struct stat b {};
  return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---------------------------------------------------------------------------
// encode

// Lays the block's data rows (payload already in place, zeros after it) and
// its checksum out, and computes the parity rows.
void encodeBlock(Codecs& codecs, const Header& header, uint64_t block, uint64_t rows,
                 std::span<uint8_t> body) {
  const std::span<uint8_t> data = body.first(rows * header.depth);
  const std::size_t covered = data.size() - kChecksumSize;
  storeLittleEndian(data.data() + covered,
                    XXH3_64bits_withSeed(data.data(), covered, checksumSeed(header, block)), kChecksumSize);
  std::array<uint8_t, kN> codeword{};
  for (uint64_t i = 0; i < header.depth; ++i) {
    gatherCodeword(body, header.depth, rows, i, codeword.data());
    encodeWord(codecs.block, codeword.data(), codeword.data());
    scatterCodeword(codeword.data(), header.depth, rows, i, body);
  }
  xorParityKey(header, block, body.subspan(data.size(), kParity * header.depth));
}

int encodeFile(Codecs& codecs, const Options& options, const char* inputPath, const char* protectedPath) {
  std::FILE* input = std::fopen(inputPath, "rb");
  if (input == nullptr) {
    complain("cannot open %s: %s", inputPath, std::strerror(errno));
    return kExitInputOutput;
  }
  struct stat status {};
  if (fstat(fileno(input), &status) != 0 || !S_ISREG(status.st_mode)) {
    complain("%s is not a regular file", inputPath);
    std::fclose(input);
    return kExitInputOutput;
  }
  Header header;
  header.length = static_cast<uint64_t>(status.st_size);
  header.depth = options.depth;
  if (header.length > kMaxLength) {
    complain("%s is too large", inputPath);
    std::fclose(input);
    return kExitInputOutput;
  }
  const Geometry geometry = geometryOf(header);
  std::vector<uint8_t> body((kK + kParity) * header.depth);

  // The identifier tells this file's frames from those of a protected file
  // stored inside it; the first block's data and the length make it.
  const auto readPayload = [&](uint64_t block) {
    std::fill(body.begin(), body.end(), 0);
    const std::size_t count = payloadSize(geometry, block);
    return std::fread(body.data(), 1, count, input) == count;
  };
  bool fine = geometry.blocks == 0 || readPayload(0);
  const std::size_t firstCount = geometry.blocks == 0 ? 0 : payloadSize(geometry, 0);
  header.id = XXH3_64bits_withSeed(body.data(), firstCount, header.length ^ header.depth << 56);

  std::FILE* output = fine ? std::fopen(protectedPath, "wb") : nullptr;
  if (output == nullptr) {
    if (fine) {
      complain("cannot create %s: %s", protectedPath, std::strerror(errno));
    } else {
      complain("%s changed or could not be read while it was being protected", inputPath);
    }
    std::fclose(input);
    return kExitInputOutput;
  }
  const auto writeFrame = [&](uint64_t index) {
    const auto frame = makeFrame(codecs, header, index);
    return std::fwrite(frame.data(), 1, frame.size(), output) == frame.size();
  };
  bool written = writeFrame(kStartIndex);
  Progress progress = startProgress("encode", header.length, options.progress);
  for (uint64_t b = 0; fine && written && b < geometry.blocks; ++b) {
    if (b > 0 && !readPayload(b)) {
      complain("%s changed or could not be read while it was being protected", inputPath);
      fine = false;
      break;
    }
    const uint64_t rows = dataRows(geometry, b);
    const std::span<uint8_t> bytes(body.data(), bodySize(geometry, b));
    encodeBlock(codecs, header, b, rows, bytes);
    written = writeFrame(b) && std::fwrite(bytes.data(), 1, bytes.size(), output) == bytes.size();
    showProgress(progress, b * geometry.payloadPerBlock + payloadSize(geometry, b));
  }
  written = written && writeFrame(kEndIndex);
  std::fclose(input);
  written = std::fclose(output) == 0 && written;
  if (!fine) return kExitInputOutput;
  if (!written) {
    complain("could not write %s", protectedPath);
    return kExitInputOutput;
  }
  if (!options.quiet) {
    std::printf("rsfile: %s protected: %llu bytes in %llu blocks of depth %llu, %s is %llu bytes\n",
                inputPath, static_cast<unsigned long long>(header.length),
                static_cast<unsigned long long>(geometry.blocks),
                static_cast<unsigned long long>(header.depth), protectedPath,
                static_cast<unsigned long long>(protectedSize(geometry)));
  }
  return kExitIntact;
}

// ---------------------------------------------------------------------------
// Finding the frames

struct FoundFrame {
  uint64_t position;
  Header header;
  uint64_t index;
  bool corrected;
};

bool readFrame(Codecs& codecs, const MappedFile& file, uint64_t position, FoundFrame& found) {
  if (position + kFrameN > file.size) return false;
  std::array<uint8_t, kFrameN> frame{};
  std::memcpy(frame.data(), file.bytes + position, kFrameN);
  if (!decodeWord(codecs.frame, {}, frame.data())) return false;
  if (!std::equal(kMagic.begin(), kMagic.end(), frame.begin())) return false;
  if (std::any_of(frame.begin() + 36, frame.begin() + kFrameK, [](uint8_t byte) { return byte != 0; })) {
    return false;
  }
  found.position = position;
  found.header.id = loadLittleEndian(frame.data() + 8, 8);
  found.header.length = loadLittleEndian(frame.data() + 16, 8);
  found.header.depth = loadLittleEndian(frame.data() + 24, 4);
  found.index = loadLittleEndian(frame.data() + 28, 8);
  found.corrected = std::memcmp(frame.data(), file.bytes + position, kFrameN) != 0;
  if (found.header.depth < 1 || found.header.depth > kMaxDepth || found.header.length > kMaxLength)
    return false;
  const Geometry geometry = geometryOf(found.header);
  return found.index < geometry.blocks || found.index == kStartIndex || found.index == kEndIndex;
}

// Tries both ends, where the header copies of an undamaged file lie, and
// every place that starts with the marker; a frame whose marker is damaged
// is placed later from the frames around it.
std::vector<FoundFrame> findFrames(Codecs& codecs, const MappedFile& file) {
  std::vector<FoundFrame> frames;
  FoundFrame found{};
  if (readFrame(codecs, file, 0, found)) frames.push_back(found);
  const std::span<const uint8_t> bytes(file.bytes, file.size);
  const uint64_t last = file.size >= kFrameN ? file.size - kFrameN : 0;
  for (auto at = bytes.begin(); at != bytes.end();) {
    at = std::search(at, bytes.end(), kMagic.begin(), kMagic.end());
    if (at == bytes.end()) break;
    const auto position = static_cast<uint64_t>(at - bytes.begin());
    if (position != 0 && position != last && readFrame(codecs, file, position, found))
      frames.push_back(found);
    ++at;
  }
  if (last != 0 && readFrame(codecs, file, last, found)) frames.push_back(found);
  return frames;
}

// The header most copies agree on; copies at the two ends, where an intact
// file has them, outweigh any number elsewhere, which might belong to a
// protected file stored inside this one.
bool chooseHeader(const std::vector<FoundFrame>& frames, uint64_t fileSize, Header& header) {
  std::map<Header, uint64_t> votes;
  for (const FoundFrame& frame : frames) {
    const bool atStart = frame.position == 0 && frame.index == kStartIndex;
    const bool atEnd = frame.position + kFrameN == fileSize && frame.index == kEndIndex;
    votes[frame.header] += atStart || atEnd ? uint64_t{1} << 40 : 1;
  }
  uint64_t best = 0;
  for (const auto& [candidate, count] : votes) {
    if (count > best) {
      best = count;
      header = candidate;
    }
  }
  return best > 0;
}

// A frame found says where block v starts: at its canonical place plus shift.
struct Anchor {
  uint64_t v;
  int64_t shift;
  auto operator<=>(const Anchor&) const = default;
};

std::vector<Anchor> anchorsOf(const std::vector<FoundFrame>& frames, const Geometry& geometry) {
  std::vector<Anchor> anchors;
  for (const FoundFrame& frame : frames) {
    if (frame.header != geometry.header) continue;
    uint64_t v = frame.index;
    uint64_t start = frame.position;
    if (frame.index == kStartIndex) {
      v = 0;
      start += kFrameN;
    } else if (frame.index == kEndIndex) {
      v = geometry.blocks;
    }
    anchors.push_back({v, static_cast<int64_t>(start) - static_cast<int64_t>(blockStart(geometry, v))});
  }
  std::sort(anchors.begin(), anchors.end());
  anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
  return anchors;
}

// ---------------------------------------------------------------------------
// Restoring a block

// Where a block's bytes are read from: offsets in the block below cutBegin
// from its canonical start plus shiftBefore, offsets from cutEnd on plus
// shiftAfter; the stretch between is taken as missing.
struct Placement {
  int64_t shiftBefore;
  int64_t shiftAfter;
  uint64_t cutBegin;
  uint64_t cutEnd;
  bool plain;         // one shift and no cut
  bool zerosMissing;  // long runs of zeros taken as missing
};

Placement plainPlacement(int64_t shift, bool zerosMissing) {
  return {shift, shift, UINT64_MAX, UINT64_MAX, true, zerosMissing};
}

Placement cutPlacement(int64_t before, int64_t after, uint64_t cutBegin, uint64_t cutEnd) {
  return {before, after, cutBegin, cutEnd, false, false};
}

// Unreadable sectors often come back as zeros. Taken as erasures they cost
// a codeword one symbol each instead of two, and runs this long are rare
// in real data; a block with such runs is tried both ways.
constexpr uint64_t kZeroRun = 64;

void markZeroRuns(std::span<const uint8_t> body, std::span<uint8_t> missing) {
  for (std::size_t at = 0; at < body.size();) {
    if (body[at] != 0) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < body.size() && body[end] == 0) ++end;
    if (end - at >= kZeroRun)
      std::fill(missing.begin() + static_cast<std::ptrdiff_t>(at),
                missing.begin() + static_cast<std::ptrdiff_t>(end), 1);
    at = end;
  }
}

struct BlockResult {
  bool exact = false;
  uint64_t corrected = 0;       // symbols changed or filled in
  std::vector<uint8_t> failed;  // per codeword: 1 when it is not known to be right
  uint64_t failures = 0;
};

// Copies offsets [offset, offset + count) of the block starting at origin
// (offsets past its frame), read shift bytes away, into the body; offsets
// that fall outside the file are marked missing.
void readStretch(const MappedFile& file, uint64_t origin, int64_t shift, uint64_t offset, uint64_t count,
                 std::span<uint8_t> body, std::span<uint8_t> missing) {
  for (uint64_t q = 0; q < count;) {
    const int64_t position = static_cast<int64_t>(origin + offset + q) + shift;
    const uint64_t out = offset + q - kFrameN;
    if (position < 0) {
      const uint64_t skip = std::min<uint64_t>(count - q, static_cast<uint64_t>(-position));
      std::fill_n(missing.begin() + static_cast<std::ptrdiff_t>(out), skip, 1);
      q += skip;
    } else if (static_cast<uint64_t>(position) >= file.size) {
      std::fill_n(missing.begin() + static_cast<std::ptrdiff_t>(out), count - q, 1);
      q = count;
    } else {
      const uint64_t take = std::min<uint64_t>(count - q, file.size - static_cast<uint64_t>(position));
      std::memcpy(body.data() + out, file.bytes + position, take);
      q += take;
    }
  }
}

void readBody(const MappedFile& file, const Geometry& geometry, uint64_t block, const Placement& p,
              std::span<uint8_t> body, std::span<uint8_t> missing) {
  std::fill(body.begin(), body.end(), 0);
  std::fill(missing.begin(), missing.end(), 0);
  const uint64_t origin = blockStart(geometry, block);
  const uint64_t end = kFrameN + body.size();
  const uint64_t before = std::clamp<uint64_t>(p.cutBegin, kFrameN, end);
  const uint64_t after = std::clamp<uint64_t>(p.cutEnd, before, end);
  readStretch(file, origin, p.shiftBefore, kFrameN, before - kFrameN, body, missing);
  std::fill(missing.begin() + static_cast<std::ptrdiff_t>(before - kFrameN),
            missing.begin() + static_cast<std::ptrdiff_t>(after - kFrameN), 1);
  readStretch(file, origin, p.shiftAfter, after, end - after, body, missing);
  if (p.zerosMissing) markZeroRuns(body, missing);
}

// Corrects every codeword of the body, then checks the checksum. Symbols a
// decoder would change among the unstored zeros mean a wrong correction.
BlockResult correctBody(Codecs& codecs, const Geometry& geometry, uint64_t block, bool needParity,
                        std::span<uint8_t> body, std::span<const uint8_t> missing) {
  const uint64_t depth = geometry.header.depth;
  const uint64_t rows = dataRows(geometry, block);
  const std::span<const uint8_t> data = body.first(rows * depth);
  BlockResult result;
  result.failed.assign(depth, 0);
  const bool complete = std::none_of(missing.begin(), missing.end(), [](uint8_t m) { return m != 0; });
  // An intact block needs no decoding to be trusted, only to check its parity.
  if (complete && !needParity && checksumMatches(geometry.header, block, data)) {
    result.exact = true;
    return result;
  }
  const std::span<uint8_t> parity = body.subspan(data.size(), kParity * depth);
  xorParityKey(geometry.header, block, parity);
  std::array<uint8_t, kN> codeword{};
  std::array<uint8_t, kN> received{};
  std::vector<int32_t> erasures;
  std::vector<uint8_t> doubtful(depth, 0);
  for (uint64_t i = 0; i < depth; ++i) {
    gatherCodeword(body, depth, rows, i, codeword.data());
    erasures.clear();
    for (uint64_t j = 0; j < rows; ++j) {
      if (missing[j * depth + i] != 0) erasures.push_back(static_cast<int32_t>(j));
    }
    for (uint64_t p = 0; p < kParity; ++p) {
      if (missing[(rows + p) * depth + i] != 0) erasures.push_back(static_cast<int32_t>(kK + p));
    }
    received = codeword;
    const bool decoded = decodeWord(codecs.block, erasures, codeword.data()) &&
                         std::all_of(codeword.begin() + static_cast<std::ptrdiff_t>(rows),
                                     codeword.begin() + kK, [](uint8_t symbol) { return symbol == 0; });
    if (!decoded) {
      result.failed[i] = 1;
      ++result.failures;
      continue;
    }
    // Should the checksum disagree, a word that kept too little redundancy
    // to check itself may be the wrong codeword.
    doubtful[i] = erasures.size() > kParity / 2 ? 1 : 0;
    uint64_t changed = 0;
    for (int32_t j = 0; j < kN; ++j) changed += codeword[j] != received[j] ? 1 : 0;
    // A filled-in erasure counts as a correction even if its guess was right.
    result.corrected += std::max<uint64_t>(changed, erasures.size());
    if (changed != 0) scatterCodeword(codeword.data(), depth, rows, i, body);
  }
  xorParityKey(geometry.header, block, parity);
  result.exact = checksumMatches(geometry.header, block, data);
  for (uint64_t i = 0; !result.exact && i < depth; ++i) {
    if (doubtful[i] == 0 || result.failed[i] != 0) continue;
    result.failed[i] = 1;
    ++result.failures;
  }
  return result;
}

// The placements worth trying for a block, most likely first: as the frame
// before it says, as the frame after it says, and, when the two disagree by
// a cut of length gap somewhere in this block, the cut at every place a
// window of 32 rows of erasures can cover, and at the body's head or tail;
// last, the plain ones again with runs of zeros as erasures.
std::vector<Placement> placementsFor(const Geometry& geometry, uint64_t block, int64_t before,
                                     int64_t after) {
  std::vector<Placement> placements{plainPlacement(before, false)};
  if (before == after) {
    placements.push_back(plainPlacement(before, true));
    return placements;
  }
  placements.push_back(plainPlacement(after, false));
  const uint64_t depth = geometry.header.depth;
  const uint64_t window = kParity * depth;
  const uint64_t end = kFrameN + bodySize(geometry, block);
  const int64_t gap = before - after;
  const uint64_t removed = gap > 0 ? static_cast<uint64_t>(gap) : 0;
  if (removed < window) {
    const uint64_t step = window - removed;
    for (uint64_t cut = kFrameN; cut < end; cut += step) {
      placements.push_back(cutPlacement(before, after, cut, cut + window));
    }
  }
  placements.push_back(cutPlacement(before, after, kFrameN, kFrameN + window));
  placements.push_back(cutPlacement(before, after, end - std::min(end, window), UINT64_MAX));
  placements.push_back(plainPlacement(before, true));
  placements.push_back(plainPlacement(after, true));
  return placements;
}

// ---------------------------------------------------------------------------
// decode, verify, repair

struct Range {
  uint64_t first;
  uint64_t last;
};

struct Tally {
  uint64_t correctedSymbols = 0;
  uint64_t correctedBlocks = 0;
  uint64_t lostBlocks = 0;
  uint64_t damagedFrames = 0;  // header copies damaged, missing or out of place
  int64_t sizeDifference = 0;  // the file's size less the size written
  std::vector<Range> lost;
};

void addLost(Tally& tally, uint64_t first, uint64_t last) {
  if (!tally.lost.empty() && tally.lost.back().last + 1 == first) {
    tally.lost.back().last = last;
  } else {
    tally.lost.push_back({first, last});
  }
}

// The original bytes of a block that was not restored: those of the
// codewords not known to be right, or, when every codeword looked right
// but the checksum still disagrees, the whole block, since nothing tells
// which one is wrong.
void recordLost(const Geometry& geometry, uint64_t block, const BlockResult& result, Tally& tally) {
  const uint64_t base = block * geometry.payloadPerBlock;
  const uint64_t payload = payloadSize(geometry, block);
  if (result.failures == 0 || result.failures == geometry.header.depth) {
    addLost(tally, base, base + payload - 1);
    return;
  }
  for (uint64_t q = 0; q < payload; ++q) {
    if (result.failed[q % geometry.header.depth] == 0) continue;
    addLost(tally, base + q, base + q);
  }
}

struct Session {
  Codecs& codecs;
  const Options& options;
  const char* path;
  MappedFile file;
  Geometry geometry;
  std::vector<Anchor> anchors;
  Tally tally;
};

// The shifts the nearest frames before and after block b give it.
std::pair<int64_t, int64_t> shiftsFor(const Session& session, uint64_t b) {
  const auto& anchors = session.anchors;
  const auto after = std::upper_bound(anchors.begin(), anchors.end(), Anchor{b, INT64_MAX});
  const bool hasBefore = after != anchors.begin();
  const bool hasAfter = after != anchors.end();
  const int64_t shiftBefore = hasBefore ? std::prev(after)->shift : after->shift;
  const int64_t shiftAfter = hasAfter ? after->shift : shiftBefore;
  return {shiftBefore, shiftAfter};
}

// Restores block b into body, trying its placements until one gives the
// right checksum; otherwise keeps the plain placement that lost fewest
// codewords (a window cut out as erasures always decodes to something, so
// only placements without one can say which codewords are right).
void restoreBlock(Session& session, uint64_t b, bool needParity, std::vector<uint8_t>& body) {
  const Geometry& geometry = session.geometry;
  const std::span<uint8_t> bytes(body.data(), bodySize(geometry, b));
  std::vector<uint8_t> missing(bytes.size());
  const auto [before, after] = shiftsFor(session, b);
  const std::vector<Placement> placements = placementsFor(geometry, b, before, after);
  BlockResult best;
  std::vector<uint8_t> bestBody;
  bool haveBest = false;
  for (std::size_t n = 0; n < placements.size(); ++n) {
    readBody(session.file, geometry, b, placements[n], bytes, missing);
    BlockResult result = correctBody(session.codecs, geometry, b, needParity, bytes, missing);
    if (result.exact) {
      const bool moved = placements[n].shiftBefore != 0 || !placements[n].plain;
      // Data the checksum vouches for lets a repair rebuild parity that was
      // damaged beyond correction.
      if (result.failures != 0) {
        encodeBlock(session.codecs, geometry.header, b, dataRows(geometry, b), bytes);
        result.corrected += result.failures * kParity;
      }
      session.tally.correctedSymbols += result.corrected;
      session.tally.correctedBlocks += result.corrected != 0 || moved ? 1 : 0;
      return;
    }
    if (placements[n].plain && (!haveBest || result.failures < best.failures)) {
      best = std::move(result);
      bestBody.assign(bytes.begin(), bytes.end());
      haveBest = true;
    }
  }
  std::copy(bestBody.begin(), bestBody.end(), bytes.begin());
  ++session.tally.lostBlocks;
  recordLost(geometry, b, best, session.tally);
}

// Maps the file and finds its header and frames; returns 0 or the exit status.
int openSession(Session& session) {
  if (!mapFile(session.path, session.file)) return kExitInputOutput;
  const std::vector<FoundFrame> frames = findFrames(session.codecs, session.file);
  Header header;
  if (!chooseHeader(frames, session.file.size, header)) {
    complain("%s is not a file protected by rsfile (format %d), or no copy of its header could be read",
             session.path, kFormatVersion);
    return kExitNotProtected;
  }
  session.geometry = geometryOf(header);
  session.anchors = anchorsOf(frames, session.geometry);
  // Every frame of an intact file is where it belongs and needs no correction.
  uint64_t intactFrames = 0;
  for (const FoundFrame& frame : frames) {
    if (frame.header != header || frame.corrected) continue;
    const uint64_t v = frame.index == kStartIndex ? 0
                       : frame.index == kEndIndex ? session.geometry.blocks
                                                  : frame.index;
    const uint64_t expected = frame.index == kStartIndex ? 0 : blockStart(session.geometry, v);
    intactFrames += frame.position == expected ? 1 : 0;
  }
  session.tally.damagedFrames =
      session.geometry.blocks + 2 - std::min(intactFrames, session.geometry.blocks + 2);
  session.tally.sizeDifference =
      static_cast<int64_t>(session.file.size) - static_cast<int64_t>(protectedSize(session.geometry));
  return 0;
}

int outcome(const Tally& tally) {
  if (!tally.lost.empty()) return kExitLost;
  const bool damaged = tally.correctedSymbols != 0 || tally.correctedBlocks != 0 ||
                       tally.damagedFrames != 0 || tally.sizeDifference != 0;
  return damaged ? kExitCorrected : kExitIntact;
}

void report(const Session& session, const char* done) {
  const Tally& tally = session.tally;
  const int status = outcome(tally);
  if (status == kExitIntact && !session.options.quiet) {
    std::printf("rsfile: %s: intact, %llu blocks; %s\n", session.path,
                static_cast<unsigned long long>(session.geometry.blocks), done);
  }
  if (status != kExitIntact && !session.options.quiet) {
    std::printf(
        "rsfile: %s: damage found: %llu symbols corrected, %llu of %llu blocks corrected or found moved, %llu"
        " of %llu header copies damaged, missing or moved\n",
        session.path, static_cast<unsigned long long>(tally.correctedSymbols),
        static_cast<unsigned long long>(tally.correctedBlocks),
        static_cast<unsigned long long>(session.geometry.blocks),
        static_cast<unsigned long long>(tally.damagedFrames),
        static_cast<unsigned long long>(session.geometry.blocks + 2));
    if (tally.sizeDifference != 0) {
      std::printf("rsfile: %s: the file is %llu bytes %s than written\n", session.path,
                  static_cast<unsigned long long>(tally.sizeDifference < 0 ? -tally.sizeDifference
                                                                           : tally.sizeDifference),
                  tally.sizeDifference < 0 ? "shorter" : "longer");
    }
  }
  if (status == kExitCorrected && !session.options.quiet)
    std::printf("rsfile: %s: all corrected; %s\n", session.path, done);
  if (status != kExitLost) return;
  uint64_t bytes = 0;
  for (const Range& range : tally.lost) bytes += range.last - range.first + 1;
  std::printf("rsfile: %s: %llu bytes of the original in %llu blocks could not be restored, in %zu ranges:\n",
              session.path, static_cast<unsigned long long>(bytes),
              static_cast<unsigned long long>(tally.lostBlocks), tally.lost.size());
  for (const Range& range : tally.lost) {
    std::printf("lost %llu..%llu\n", static_cast<unsigned long long>(range.first),
                static_cast<unsigned long long>(range.last));
  }
  complain("%s: %llu bytes could not be restored (listed on stdout)", session.path,
           static_cast<unsigned long long>(bytes));
}

enum class Mode { decode, verify, repair };

// repair writes a new protected file beside the old one and renames it over.
std::FILE* createReplacement(const char* path, std::string& temporary) {
  temporary = std::string(path) + ".rsfile-XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    std::remove(temporary.c_str());
  }
  return file;
}

int correctFile(Codecs& codecs, const Options& options, Mode mode, const char* protectedPath,
                const char* outputPath) {
  Session session{codecs, options, protectedPath, {}, {}, {}, {}};
  if (const int failure = openSession(session); failure != 0) return failure;
  const Geometry& geometry = session.geometry;
  // decode writes the original to its output; repair writes a whole new
  // protected file beside the old one, renamed over it only if the old one
  // was damaged, and removed otherwise.
  std::FILE* output = nullptr;
  std::string temporary;
  if (mode == Mode::decode) {
    output = std::fopen(outputPath, "wb");
    if (output == nullptr) {
      complain("cannot create %s: %s", outputPath, std::strerror(errno));
      return kExitInputOutput;
    }
  } else if (mode == Mode::repair) {
    output = createReplacement(protectedPath, temporary);
    if (output == nullptr) {
      complain("cannot create a file beside %s: %s", protectedPath, std::strerror(errno));
      return kExitInputOutput;
    }
  }
  const auto writeFrame = [&](uint64_t index) {
    const auto frame = makeFrame(codecs, geometry.header, index);
    return std::fwrite(frame.data(), 1, frame.size(), output) == frame.size();
  };
  bool written = mode != Mode::repair || writeFrame(kStartIndex);
  std::vector<uint8_t> body((kK + kParity) * geometry.header.depth);
  Progress progress = startProgress(mode == Mode::decode   ? "decode"
                                    : mode == Mode::verify ? "verify"
                                                           : "repair",
                                    protectedSize(geometry), options.progress);
  for (uint64_t b = 0; b < geometry.blocks; ++b) {
    restoreBlock(session, b, mode != Mode::decode, body);
    if (mode == Mode::decode) {
      const std::size_t count = payloadSize(geometry, b);
      written = written && std::fwrite(body.data(), 1, count, output) == count;
    } else if (mode == Mode::repair) {
      const std::size_t count = bodySize(geometry, b);
      written = written && writeFrame(b) && std::fwrite(body.data(), 1, count, output) == count;
    }
    showProgress(progress, blockStart(geometry, b + 1));
  }
  showProgress(progress, progress.total);
  const int status = outcome(session.tally);
  if (mode == Mode::repair) {
    written = writeFrame(kEndIndex) && written;
    written = fchmod(fileno(output), session.file.mode) == 0 && written;
  }
  if (output != nullptr) written = std::fclose(output) == 0 && written;
  if (mode == Mode::repair && (!written || status == kExitIntact)) std::remove(temporary.c_str());
  if (!written) {
    complain("could not write %s", mode == Mode::decode ? outputPath : temporary.c_str());
    return kExitInputOutput;
  }
  if (mode == Mode::repair && status != kExitIntact && std::rename(temporary.c_str(), protectedPath) != 0) {
    complain("could not replace %s: %s", protectedPath, std::strerror(errno));
    std::remove(temporary.c_str());
    return kExitInputOutput;
  }
  report(session, mode == Mode::decode    ? "the output is exact"
                  : mode == Mode::verify  ? "decode would give the exact original"
                  : status == kExitIntact ? "nothing to repair"
                                          : "the file is repaired");
  return status;
}

// ---------------------------------------------------------------------------
// Command line

int usageError(const char* message) {
  complain("%s", message);
  std::fprintf(stderr,
               "usage: rsfile [OPTIONS] encode|decode|verify|repair FILES...; rsfile --help for more\n");
  return kExitUsage;
}

void printVersion() {
  const LibVersion* library = rukotGetLibVersion();
  std::printf("rsfile %s\nformat version %d: RS(255,223) over GF(2^8), XXH3 block checksums (xxHash %u)\n",
              RSFILE_VERSION, kFormatVersion, XXH_versionNumber());
  std::printf("library %s %s\n", library->libraryName, library->versionText);
}

bool parseDepth(const char* text, uint64_t& depth) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < 1 || value > kMaxDepth)
    return false;
  depth = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<const char*> arguments;
  bool depthGiven = false;
  bool optionsEnd = false;
  for (int a = 1; a < argc; ++a) {
    const std::string argument = argv[a];
    if (optionsEnd || argument.empty() || argument[0] != '-' || argument == "-") {
      arguments.push_back(argv[a]);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "-h" || argument == "--help") {
      std::fputs(kHelp, stdout);
      return kExitIntact;
    } else if (argument == "-V" || argument == "--version") {
      printVersion();
      return kExitIntact;
    } else if (argument == "-q" || argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--progress") {
      options.progress = true;
    } else if (argument == "-d" || argument == "--depth" || argument.starts_with("--depth=")) {
      const char* value = argument.starts_with("--depth=") ? argv[a] + 8 : a + 1 < argc ? argv[++a] : nullptr;
      if (value == nullptr || !parseDepth(value, options.depth)) {
        return usageError("the depth must be a whole number from 1 to 4096");
      }
      depthGiven = true;
    } else {
      return usageError(("unknown option " + argument).c_str());
    }
  }
  if (arguments.empty()) return usageError("no command given");
  const std::string command = arguments[0];
  const std::size_t files = arguments.size() - 1;
  const bool twoFiles = command == "encode" || command == "decode";
  const bool oneFile = command == "verify" || command == "repair";
  if (!twoFiles && !oneFile) return usageError(("unknown command " + command).c_str());
  if ((twoFiles && files != 2) || (oneFile && files != 1)) {
    return usageError((command + (twoFiles ? " takes two files" : " takes one file")).c_str());
  }
  if (depthGiven && command != "encode") return usageError("--depth applies to encode only");
  if (twoFiles && sameFile(arguments[1], arguments[2])) {
    complain("%s and %s are the same file", arguments[1], arguments[2]);
    return kExitUsage;
  }
  Codecs codecs;
  if (!initCodecs(codecs)) {
    complain("the Reed-Solomon codecs could not be set up");
    return kExitInputOutput;
  }
  if (command == "encode") return encodeFile(codecs, options, arguments[1], arguments[2]);
  const Mode mode = command == "decode" ? Mode::decode : command == "verify" ? Mode::verify : Mode::repair;
  return correctFile(codecs, options, mode, arguments[1], files == 2 ? arguments[2] : nullptr);
}
