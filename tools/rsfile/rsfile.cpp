// rsfile: protects a file with two Reed-Solomon codes over GF(2^8), checks
// it, and gets it back or repairs it after damage, saying exactly which
// bytes, if any, could not be restored.
//
// Format 3. A protected file is
//
//   [start frame] [block 0] [block 1] ... [block T-1] [end frame]
//
// and every block is a frame followed by its body. Most blocks carry the
// original's data, in order; the others carry the parity of a second code
// that runs across blocks (below).
//
// A frame is an 80-byte codeword of the shortened code RS(80,48), which
// corrects 16 bad bytes. Its 48 message bytes: the marker "RSFILE", 0x1A,
// the format version (3), the file's identifier (8 bytes), the original
// length (8), the depth (4), the index (8: the block's number, or all ones
// for the start frame and all ones but the lowest bit for the end frame),
// the redundancy of the code across blocks in tenths of a percent (2), then
// zeros. All integers are little-endian. Every frame carries the whole
// header, so the header is stored once per block besides the two copies at
// the ends, and a frame found by scanning says which block follows it.
//
// A body holds depth codewords of RS(255,231), interleaved: symbol j of
// codeword i lies at offset row * depth + i, where the rows are the data
// rows 0 .. R-1 and then the 24 parity rows. So a burst of 12 * depth bytes
// costs every codeword at most the 12 symbols it can correct, and the data
// rows, read in order, are the block's data: its payload, zeros, and at
// their end an 8-byte XXH3 checksum of everything before it. Its seed is
// an XXH3 hash of the whole header (version, identifier, length, depth,
// redundancy) mixed with the block's index, so a block checks only under
// the header it was written with: an edited length or depth makes every
// block fail its checksum instead of passing. The parity rows are stored
// xored with a key stream drawn from the same seed: a codeword read from
// the wrong place (another block, or this one a few rows off, which for a
// cyclic code is nearly a codeword too) then lies far from every codeword
// instead of being "corrected" into wrong data, and a zeroed or filled
// stretch is not a codeword either. Every block but the last data block
// has R = 231 data rows and carries 231 * depth - 8 payload bytes; the last
// data block has just the rows it needs, and its codewords' data symbols
// R .. 230 are zeros that are not stored (a shortened code).
//
// The code across blocks. The data blocks are taken in segments of up to
// 16 * G blocks, where G, the most data blocks of one outer codeword, is
// the largest value with G + floor(G * redundancy) <= 255 and as many
// payloads within 32 MiB. A segment of d data blocks has C = ceil(d / G) columns,
// K = ceil(d / C) rows and P = floor(K * redundancy) parity rows; its data
// block s is row s / C of column s % C, and its C * P parity blocks follow
// it, parity block t being parity row t / C of column t % C. Byte q of the
// payloads down one column (K data rows, rows past the segment's last data
// block taken as zeros, then P parity rows) is a codeword of RS(K+P, K):
// a block whose checksum fails after the inner code's correction is an
// erasure there, so any P lost blocks of a column come back from the
// others. Consecutive blocks lie in different columns, so a stretch of up
// to about P * C blocks of a segment lost in one piece (a burst, a zeroed
// or random stretch, a truncation, a cut) costs each column at most P.
//
// Decoding maps the file, finds every frame by its marker, takes the
// header the most copies agree on and under which blocks check, and places
// each block from the frames around it. A header that claims more than
// twice what the file holds is refused before anything is written, and so
// is an input with the frames of other protected files outside the span
// this one takes, unless one of them is selected (frames inside it are a
// protected file's data, protected again). Bytes the file lacks become
// erasures, so a truncated file or one with a stretch cut out decodes as
// far as the codes allow; after a cut, later blocks are found by their
// frames. A block that does not decode otherwise is tried with its long
// runs of zeros as erasures. A block counts as restored only when its
// checksum matches after correction.
//
// Format 2, which rsfile still reads and repairs, is the same without the
// code across blocks and the redundancy field: RS(255,223) in the blocks,
// and checksums seeded with the identifier and the block's index alone.
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files.hpp"
#include "rukot.hpp"

#ifndef RSFILE_VERSION
#define RSFILE_VERSION "unknown"
#endif

namespace {

using namespace rsfile;

constexpr int32_t kN = 255;
constexpr int32_t kFrameN = 80;
constexpr int32_t kFrameK = 48;
// The element 2, alpha itself, is the first root of every code here.
constexpr int64_t kFirstRootExponent = 1;
constexpr uint32_t kFieldPolynomial = 0x11D;  // x^8+x^4+x^3+x^2+1
constexpr uint64_t kFormatVersion = 3;
constexpr uint64_t kOldFormatVersion = 2;
constexpr std::array<uint8_t, 7> kMarker = {'R', 'S', 'F', 'I', 'L', 'E', 0x1A};
constexpr uint64_t kStartIndex = UINT64_MAX;
constexpr uint64_t kEndIndex = UINT64_MAX - 1;
constexpr uint64_t kChecksumSize = 8;
// 256 codewords per block: a burst of 3 KiB costs each of them 12 symbols.
constexpr uint64_t kDefaultDepth = 256;
constexpr uint64_t kMaxDepth = 4096;
// Tenths of a percent of outer parity: with the inner code's 10.4 % and
// the frames, 14.4 % in all, no more than format 2 took.
constexpr uint64_t kDefaultRedundancy = 35;
constexpr uint64_t kMaxRedundancy = 1000;
// One outer codeword's blocks are held in memory to rebuild a block.
constexpr uint64_t kMaxGroupBytes = uint64_t{32} << 20;
constexpr uint64_t kSegmentColumns = 16;
// Keeps every offset of a protected file far inside 63 bits.
constexpr uint64_t kMaxLength = uint64_t{1} << 56;
// Lines of the loss report before it says how many more there are.
constexpr std::size_t kReportLines = 20;

int32_t innerDataRows(uint64_t version) { return version == kOldFormatVersion ? 223 : 231; }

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
    "Protects a file with two Reed-Solomon codes over GF(2^8): RS(255,231) inside\n"
    "interleaved blocks, each block with an XXH3 checksum and a frame that carries\n"
    "a copy of the header, and a code across blocks whose parity blocks restore\n"
    "whole blocks lost in one stretch. About 14.4 % of parity by default.\n"
    "'-' stands for the standard input (INPUT, PROTECTED of decode and verify)\n"
    "or the standard output (PROTECTED of encode, OUTPUT).\n"
    "\n"
    "decode restores every block whose checksum matches after correction, then\n"
    "rebuilds lost blocks from the parity blocks. Missing bytes (a truncated\n"
    "file, a stretch cut out) count as erasures; blocks after a cut are found\n"
    "again by their frames. OUTPUT always has the original length; bytes that\n"
    "could not be restored are listed, as offsets into the original, in lines\n"
    "'lost FIRST..LAST' (inclusive) on stderr, and are left as found. Outputs\n"
    "are written to a temporary file beside them and renamed when done.\n"
    "repair rewrites PROTECTED in full (the file a symbolic link points to);\n"
    "blocks it cannot restore keep their old checksums, so the damage stays\n"
    "visible. Messages and summaries go to stderr.\n"
    "\n"
    "Options:\n"
    "  -d, --depth N       encode: codewords per block, 1 .. 4096 (default 256).\n"
    "                      A block survives any burst of 12 * N bytes (3 KiB by\n"
    "                      default); its body takes 255 * N bytes\n"
    "  -r, --redundancy P  encode: parity blocks of the code across blocks, as a\n"
    "                      percentage of the data blocks, 0 .. 100 in steps of 0.1\n"
    "                      (default 3.5); a lost stretch of up to about P % of the\n"
    "                      file (of each 16 * 247 blocks) is restored\n"
    "  -f, --force         replace an existing output\n"
    "      --keep-partial  keep the output of a run that failed to write\n"
    "      --select N      decode or verify the Nth of several protected files in\n"
    "                      PROTECTED (they are listed when none is selected)\n"
    "  -q, --quiet         no report of corrections; errors and losses still show\n"
    "      --json          the summary as one JSON object on stderr\n"
    "      --list-all      list every lost range (the report shows 20 lines)\n"
    "      --progress      show progress on stderr even when it is not a terminal\n"
    "                      (it shows on a terminal for files of 8 MiB or more)\n"
    "  -h, --help          this text, on stdout\n"
    "  -V, --version       version of rsfile, of its format and of the library\n"
    "\n"
    "Exit status:\n"
    "  0  no damage found; the output (decode) is exact; encode succeeded\n"
    "  1  damage found and all of it corrected; the output is exact\n"
    "  2  some bytes could not be restored (listed); the output is written,\n"
    "     exact everywhere else\n"
    "  3  not a file protected by rsfile (format 3 or 2), no copy of its header\n"
    "     could be read, the header claims more than the file can hold, or the\n"
    "     input holds several protected files and none was selected; nothing\n"
    "     written\n"
    "  4  a file could not be opened, read or written\n"
    "  5  bad usage\n";

using Bytes = std::span<uint8_t>;
using ConstBytes = std::span<const uint8_t>;

// ---------------------------------------------------------------------------
// The codes, through the library's C++ layer. Every codec refers to the
// field's record, which stays where it is while Codecs lives.

struct Codecs {
  rukot::Field field;
  rukot::Encoder frameEncoder;
  rukot::Decoder frameDecoder;
  std::map<std::pair<int32_t, int32_t>, rukot::Encoder> encoders;
  std::map<std::pair<int32_t, int32_t>, rukot::Decoder> decoders;
};

bool initCodecs(Codecs& codecs) {
  auto field = rukot::Field::create(kFieldPolynomial);
  if (!field) return false;
  codecs.field = std::move(field.value);
  const auto root = rukot::FirstRoot::exponent(kFirstRootExponent);
  auto encoder = rukot::Encoder::create(codecs.field, kFrameN, kFrameK, root);
  auto decoder = rukot::Decoder::create(codecs.field, kFrameN, kFrameK, root);
  if (!encoder || !decoder) return false;
  codecs.frameEncoder = std::move(encoder.value);
  codecs.frameDecoder = std::move(decoder.value);
  return true;
}

// The (n, k) encoder or decoder of made, made the first time it is asked
// for; null if it cannot be.
template <typename Codec>
Codec* codecFor(const rukot::Field& field, std::map<std::pair<int32_t, int32_t>, Codec>& made, int32_t n,
                int32_t k) {
  const auto key = std::make_pair(n, k);
  if (const auto found = made.find(key); found != made.end()) return &found->second;
  auto codec = Codec::create(field, n, k, rukot::FirstRoot::exponent(kFirstRootExponent));
  if (!codec) return nullptr;
  return &made.emplace(key, std::move(codec.value)).first->second;
}

rukot::Encoder* encoderFor(Codecs& codecs, int32_t n, int32_t k) {
  return codecFor(codecs.field, codecs.encoders, n, k);
}

rukot::Decoder* decoderFor(Codecs& codecs, int32_t n, int32_t k) {
  return codecFor(codecs.field, codecs.decoders, n, k);
}

// Encodes in place: the first k bytes of word are the message.
bool encodeWord(rukot::Encoder& encoder, uint8_t* word) {
  const auto n = static_cast<std::size_t>(encoder.codeLength());
  const auto k = static_cast<std::size_t>(encoder.dataLength());
  return encoder.encode(ConstBytes(word, k), Bytes(word, n)) == rukot::StatusCode::ok;
}

// Corrects word in place; the library leaves a word it cannot correct as it was.
bool decodeWord(rukot::Decoder& decoder, std::span<const int32_t> erasures, uint8_t* word) {
  return decoder.decode(Bytes(word, static_cast<std::size_t>(decoder.codeLength())), erasures).ok();
}

// ---------------------------------------------------------------------------
// Geometry

struct Header {
  uint64_t version = kFormatVersion;
  uint64_t id = 0;
  uint64_t length = 0;  // bytes of the original file
  uint64_t depth = kDefaultDepth;
  uint64_t redundancy = kDefaultRedundancy;  // tenths of a percent; 0 in format 2
  auto operator<=>(const Header&) const = default;
};

struct Geometry {
  Header header;
  uint64_t k = 0;  // data rows of a full block
  uint64_t parity = 0;
  uint64_t payloadPerBlock = 0;
  uint64_t dataBlocks = 0;
  uint64_t lastRows = 0;     // data rows of the last data block
  uint64_t groupData = 0;    // most data blocks in one outer codeword
  uint64_t segmentData = 0;  // data blocks of a full segment
  uint64_t segmentSpan = 0;  // all blocks of a full segment
  uint64_t segments = 0;
  uint64_t blocks = 0;    // data and parity blocks
  uint64_t lastData = 0;  // the last data block's index among all blocks
};

struct Segment {
  uint64_t firstBlock;
  uint64_t firstData;
  uint64_t data;
  uint64_t columns;
  uint64_t rows;
  uint64_t parityRows;
  uint64_t span() const { return data + columns * parityRows; }
};

uint64_t outerParityRows(const Header& header, uint64_t rows) { return rows * header.redundancy / 1000; }

uint64_t groupDataLimit(const Header& header, uint64_t payload) {
  const uint64_t rowsLimit = std::clamp<uint64_t>(kMaxGroupBytes / payload, 1, kN);
  uint64_t k = rowsLimit;
  while (k > 1 && k + outerParityRows(header, k) > rowsLimit) --k;
  return k;
}

Segment segmentShape(const Geometry& geometry, uint64_t s) {
  Segment segment{};
  segment.firstBlock = s * geometry.segmentSpan;
  segment.firstData = s * geometry.segmentData;
  segment.data = std::min(geometry.segmentData, geometry.dataBlocks - segment.firstData);
  segment.columns = (segment.data + geometry.groupData - 1) / geometry.groupData;
  segment.rows = (segment.data + segment.columns - 1) / segment.columns;
  segment.parityRows = outerParityRows(geometry.header, segment.rows);
  return segment;
}

Geometry geometryOf(const Header& header) {
  Geometry geometry;
  geometry.header = header;
  geometry.k = static_cast<uint64_t>(innerDataRows(header.version));
  geometry.parity = kN - geometry.k;
  geometry.payloadPerBlock = header.depth * geometry.k - kChecksumSize;
  geometry.groupData = groupDataLimit(header, geometry.payloadPerBlock);
  geometry.segmentData = geometry.groupData * kSegmentColumns;
  geometry.segmentSpan = geometry.segmentData + kSegmentColumns * outerParityRows(header, geometry.groupData);
  geometry.lastRows = geometry.k;
  if (header.length == 0) return geometry;
  geometry.dataBlocks = (header.length + geometry.payloadPerBlock - 1) / geometry.payloadPerBlock;
  const uint64_t lastPayload = header.length - (geometry.dataBlocks - 1) * geometry.payloadPerBlock;
  geometry.lastRows = (lastPayload + kChecksumSize + header.depth - 1) / header.depth;
  geometry.segments = (geometry.dataBlocks + geometry.segmentData - 1) / geometry.segmentData;
  const Segment last = segmentShape(geometry, geometry.segments - 1);
  geometry.blocks = last.firstBlock + last.span();
  geometry.lastData = last.firstBlock + last.data - 1;
  return geometry;
}

// What block p holds: data block dataIndex, or parity block parityIndex of its segment.
struct Role {
  uint64_t segment;
  uint64_t offset;  // within the segment
  bool data;
  uint64_t dataIndex;
};

Role roleOf(const Geometry& geometry, uint64_t p) {
  const uint64_t s = p / geometry.segmentSpan;
  const Segment segment = segmentShape(geometry, s);
  const uint64_t offset = p - segment.firstBlock;
  return {s, offset, offset < segment.data, segment.firstData + offset};
}

uint64_t dataRows(const Geometry& geometry, uint64_t p) {
  return p == geometry.lastData ? geometry.lastRows : geometry.k;
}

uint64_t bodySize(const Geometry& geometry, uint64_t p) {
  return (dataRows(geometry, p) + geometry.parity) * geometry.header.depth;
}

// Payload bytes of block p; a parity block's are all outer parity.
uint64_t payloadSize(const Geometry& geometry, uint64_t p) {
  const Role role = roleOf(geometry, p);
  if (!role.data || role.dataIndex + 1 < geometry.dataBlocks) return geometry.payloadPerBlock;
  return geometry.header.length - role.dataIndex * geometry.payloadPerBlock;
}

// Where block p starts in an undamaged file; p = blocks gives the end frame.
uint64_t blockStart(const Geometry& geometry, uint64_t p) {
  if (geometry.blocks == 0) return kFrameN;
  const uint64_t full = kFrameN + kN * geometry.header.depth;
  const uint64_t shortfall =
      p > geometry.lastData ? (geometry.k - geometry.lastRows) * geometry.header.depth : 0;
  return kFrameN + p * full - shortfall;
}

uint64_t protectedSize(const Geometry& geometry) { return blockStart(geometry, geometry.blocks) + kFrameN; }

void storeLittleEndian(uint8_t* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t loadLittleEndian(const uint8_t* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Every header value the output depends on goes into every block's seed.
uint64_t checksumSeed(const Header& header, uint64_t p) {
  const uint64_t mix = (p + 1) * 0x9E3779B97F4A7C15u;
  if (header.version == kOldFormatVersion) return header.id ^ mix;
  std::array<uint8_t, 40> fields{};
  const std::array<uint64_t, 5> values = {header.version, header.id, header.length, header.depth,
                                          header.redundancy};
  for (std::size_t i = 0; i < values.size(); ++i) storeLittleEndian(fields.data() + 8 * i, values[i], 8);
  return XXH3_64bits(fields.data(), fields.size()) ^ mix;
}

// The key stream over the parity rows, in body order (splitmix64).
void xorParityKey(uint64_t seed, Bytes parity) {
  uint64_t state = seed ^ 0x5851F42D4C957F2Du;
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

// The checksum is the data rows' last 8 bytes; it covers all before them.
bool checksumMatches(uint64_t seed, ConstBytes data) {
  const std::size_t covered = data.size() - kChecksumSize;
  return XXH3_64bits_withSeed(data.data(), covered, seed) ==
         loadLittleEndian(data.data() + covered, kChecksumSize);
}

std::array<uint8_t, kFrameN> makeFrame(Codecs& codecs, const Header& header, uint64_t index) {
  std::array<uint8_t, kFrameN> frame{};
  std::copy(kMarker.begin(), kMarker.end(), frame.begin());
  frame[7] = static_cast<uint8_t>(header.version);
  storeLittleEndian(frame.data() + 8, header.id, 8);
  storeLittleEndian(frame.data() + 16, header.length, 8);
  storeLittleEndian(frame.data() + 24, header.depth, 4);
  storeLittleEndian(frame.data() + 28, index, 8);
  if (header.version != kOldFormatVersion) storeLittleEndian(frame.data() + 36, header.redundancy, 2);
  encodeWord(codecs.frameEncoder, frame.data());
  return frame;
}

// Symbol j of a codeword sits in body row j for data, row j - (k - rows)
// for parity; data symbols rows .. k-1 are the unstored zeros.
void gatherCodeword(const Geometry& geometry, ConstBytes body, uint64_t rows, uint64_t i, uint8_t* codeword) {
  const uint64_t depth = geometry.header.depth;
  for (uint64_t j = 0; j < rows; ++j) codeword[j] = body[j * depth + i];
  std::fill(codeword + rows, codeword + geometry.k, 0);
  for (uint64_t p = 0; p < geometry.parity; ++p) codeword[geometry.k + p] = body[(rows + p) * depth + i];
}

void scatterCodeword(const Geometry& geometry, const uint8_t* codeword, uint64_t rows, uint64_t i,
                     Bytes body) {
  const uint64_t depth = geometry.header.depth;
  for (uint64_t j = 0; j < rows; ++j) body[j * depth + i] = codeword[j];
  for (uint64_t p = 0; p < geometry.parity; ++p) body[(rows + p) * depth + i] = codeword[geometry.k + p];
}

rukot::Encoder* innerEncoder(Codecs& codecs, const Geometry& geometry) {
  return encoderFor(codecs, kN, static_cast<int32_t>(geometry.k));
}

rukot::Decoder* innerDecoder(Codecs& codecs, const Geometry& geometry) {
  return decoderFor(codecs, kN, static_cast<int32_t>(geometry.k));
}

// Lays block p's data rows (payload already in place, zeros after it) and
// its checksum out, and computes the parity rows.
void encodeBlock(Codecs& codecs, const Geometry& geometry, uint64_t p, Bytes body) {
  const uint64_t rows = dataRows(geometry, p);
  const uint64_t depth = geometry.header.depth;
  const Bytes data = body.first(rows * depth);
  const std::size_t covered = data.size() - kChecksumSize;
  const uint64_t seed = checksumSeed(geometry.header, p);
  storeLittleEndian(data.data() + covered, XXH3_64bits_withSeed(data.data(), covered, seed), kChecksumSize);
  rukot::Encoder& encoder = *innerEncoder(codecs, geometry);
  std::array<uint8_t, kN> codeword{};
  for (uint64_t i = 0; i < depth; ++i) {
    gatherCodeword(geometry, body, rows, i, codeword.data());
    encodeWord(encoder, codeword.data());
    scatterCodeword(geometry, codeword.data(), rows, i, body);
  }
  xorParityKey(seed, body.subspan(data.size(), geometry.parity * depth));
}

// ---------------------------------------------------------------------------
// Options

struct Options {
  uint64_t depth = kDefaultDepth;
  uint64_t redundancy = kDefaultRedundancy;
  bool quiet = false;
  bool progress = false;
  bool json = false;
  bool listAll = false;
  bool force = false;
  bool keepPartial = false;
  uint64_t select = 0;  // which of several protected files in the input; 0: the only one
};

// ---------------------------------------------------------------------------
// encode

// The outer parity of one segment, column by column: byte q of the data
// blocks down a column is the message of a codeword whose parity is byte q
// of the column's parity blocks.
bool outerParity(Codecs& codecs, const Geometry& geometry, const Segment& segment, const MappedFile& input,
                 std::vector<std::vector<uint8_t>>& parity) {
  const auto n = static_cast<int32_t>(segment.rows + segment.parityRows);
  rukot::Encoder* encoder = encoderFor(codecs, n, static_cast<int32_t>(segment.rows));
  if (encoder == nullptr) return false;
  const uint64_t payload = geometry.payloadPerBlock;
  parity.assign(segment.columns * segment.parityRows, std::vector<uint8_t>(payload));
  // A tile of columns is gathered at once, so each block is read in runs.
  constexpr uint64_t kTile = 64;
  std::vector<std::array<uint8_t, kN>> words(kTile);
  for (uint64_t column = 0; column < segment.columns; ++column) {
    for (uint64_t first = 0; first < payload; first += kTile) {
      const uint64_t width = std::min(kTile, payload - first);
      for (uint64_t row = 0; row < segment.rows; ++row) {
        const uint64_t s = column + row * segment.columns;
        const uint64_t offset = (segment.firstData + s) * payload + first;
        const uint64_t present = s < segment.data && offset < geometry.header.length
                                     ? std::min(width, geometry.header.length - offset)
                                     : 0;
        for (uint64_t c = 0; c < width; ++c) words[c][row] = c < present ? input.bytes[offset + c] : 0;
      }
      for (uint64_t c = 0; c < width; ++c) {
        if (!encodeWord(*encoder, words[c].data())) return false;
        for (uint64_t j = 0; j < segment.parityRows; ++j)
          parity[column + j * segment.columns][first + c] = words[c][segment.rows + j];
      }
    }
  }
  return true;
}

int encodeFile(Codecs& codecs, const Options& options, const char* inputPath, const char* protectedPath) {
  MappedFile input;
  if (!mapFile(inputPath, input)) return kExitInputOutput;
  Header header;
  header.length = input.size;
  header.depth = options.depth;
  header.redundancy = options.redundancy;
  if (header.length > kMaxLength) {
    complain("%s is too large", displayName(inputPath, false));
    return kExitInputOutput;
  }
  Geometry geometry = geometryOf(header);
  // The identifier tells this file's frames from those of a protected file
  // stored inside it; the first block's data and the length make it.
  const std::size_t firstCount = std::min<uint64_t>(header.length, geometry.payloadPerBlock);
  header.id = XXH3_64bits_withSeed(input.bytes, firstCount, header.length ^ header.depth << 56);
  geometry.header.id = header.id;
  if (innerEncoder(codecs, geometry) == nullptr) {
    complain("the Reed-Solomon codecs could not be set up");
    return kExitInputOutput;
  }
  Output output;
  if (!openOutput(protectedPath, options.force, output)) return kExitInputOutput;
  std::vector<uint8_t> body(kN * header.depth);
  const auto writeBlock = [&](uint64_t p, ConstBytes payload) {
    const Bytes bytes(body.data(), bodySize(geometry, p));
    std::fill(bytes.begin(), bytes.end(), 0);
    std::copy(payload.begin(), payload.end(), bytes.begin());
    encodeBlock(codecs, geometry, p, bytes);
    const auto frame = makeFrame(codecs, header, p);
    return writeOutput(output, frame) && writeOutput(output, bytes);
  };
  bool fine = writeOutput(output, makeFrame(codecs, header, kStartIndex));
  Progress progress = startProgress("encode", header.length, options.progress);
  std::vector<std::vector<uint8_t>> parity;
  for (uint64_t s = 0; fine && s < geometry.segments; ++s) {
    const Segment segment = segmentShape(geometry, s);
    for (uint64_t o = 0; fine && o < segment.data; ++o) {
      const uint64_t p = segment.firstBlock + o;
      const uint64_t offset = (segment.firstData + o) * geometry.payloadPerBlock;
      fine = writeBlock(p, ConstBytes(input.bytes + offset, payloadSize(geometry, p)));
      showProgress(progress, offset + payloadSize(geometry, p));
    }
    if (!fine || segment.parityRows == 0) continue;
    if (!outerParity(codecs, geometry, segment, input, parity)) {
      complain("the code across blocks could not be set up");
      output.error = EINVAL;
      fine = false;
    }
    for (uint64_t t = 0; fine && t < parity.size(); ++t)
      fine = writeBlock(segment.firstBlock + segment.data + t, parity[t]);
  }
  fine = fine && writeOutput(output, makeFrame(codecs, header, kEndIndex));
  if (!finishOutput(output, fine || options.keepPartial, newFileMode()) || !fine) return kExitInputOutput;
  if (!options.quiet && !options.json) {
    complain(
        "%s protected: %llu bytes in %llu blocks of depth %llu, %llu of them parity across blocks; %s is "
        "%llu "
        "bytes",
        displayName(inputPath, false), static_cast<unsigned long long>(header.length),
        static_cast<unsigned long long>(geometry.blocks), static_cast<unsigned long long>(header.depth),
        static_cast<unsigned long long>(geometry.blocks - geometry.dataBlocks), output.name.c_str(),
        static_cast<unsigned long long>(protectedSize(geometry)));
  }
  if (options.json) {
    std::fprintf(stderr,
                 "{\"command\":\"encode\",\"status\":0,\"format\":%llu,\"length\":%llu,\"depth\":%llu,"
                 "\"redundancy\":%.1f,\"blocks\":%llu,\"parity_blocks\":%llu,\"size\":%llu}\n",
                 static_cast<unsigned long long>(kFormatVersion),
                 static_cast<unsigned long long>(header.length),
                 static_cast<unsigned long long>(header.depth), static_cast<double>(header.redundancy) / 10,
                 static_cast<unsigned long long>(geometry.blocks),
                 static_cast<unsigned long long>(geometry.blocks - geometry.dataBlocks),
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
  if (!decodeWord(codecs.frameDecoder, {}, frame.data())) return false;
  if (!std::equal(kMarker.begin(), kMarker.end(), frame.begin())) return false;
  const uint64_t version = frame[7];
  if (version != kFormatVersion && version != kOldFormatVersion) return false;
  const int used = version == kOldFormatVersion ? 36 : 38;
  if (std::any_of(frame.begin() + used, frame.begin() + kFrameK, [](uint8_t byte) { return byte != 0; }))
    return false;
  found.position = position;
  found.header.version = version;
  found.header.id = loadLittleEndian(frame.data() + 8, 8);
  found.header.length = loadLittleEndian(frame.data() + 16, 8);
  found.header.depth = loadLittleEndian(frame.data() + 24, 4);
  found.index = loadLittleEndian(frame.data() + 28, 8);
  found.header.redundancy = version == kOldFormatVersion ? 0 : loadLittleEndian(frame.data() + 36, 2);
  found.corrected = std::memcmp(frame.data(), file.bytes + position, kFrameN) != 0;
  if (found.header.depth < 1 || found.header.depth > kMaxDepth || found.header.length > kMaxLength ||
      found.header.redundancy > kMaxRedundancy) {
    return false;
  }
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
  const ConstBytes bytes(file.bytes, file.size);
  const uint64_t last = file.size >= kFrameN ? file.size - kFrameN : 0;
  for (auto at = bytes.begin(); at != bytes.end();) {
    at = std::search(at, bytes.end(), kMarker.begin(), kMarker.end());
    if (at == bytes.end()) break;
    const auto position = static_cast<uint64_t>(at - bytes.begin());
    if (position != 0 && position != last && readFrame(codecs, file, position, found))
      frames.push_back(found);
    ++at;
  }
  if (last != 0 && readFrame(codecs, file, last, found)) frames.push_back(found);
  return frames;
}

// The headers in order of the votes of their copies; copies at the two
// ends, where an intact file has them, outweigh any number elsewhere, which
// might belong to a protected file stored inside this one.
std::vector<Header> rankHeaders(const std::vector<FoundFrame>& frames, uint64_t fileSize) {
  std::map<Header, uint64_t> votes;
  for (const FoundFrame& frame : frames) {
    const bool atStart = frame.position == 0 && frame.index == kStartIndex;
    const bool atEnd = frame.position + kFrameN == fileSize && frame.index == kEndIndex;
    votes[frame.header] += atStart || atEnd ? uint64_t{1} << 40 : 1;
  }
  std::vector<std::pair<uint64_t, Header>> ranked;
  for (const auto& [header, count] : votes) ranked.emplace_back(count, header);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Header> headers;
  for (const auto& entry : ranked) headers.push_back(entry.second);
  return headers;
}

// A frame found says where block p starts: at its canonical place plus shift.
struct Anchor {
  uint64_t p;
  int64_t shift;
  auto operator<=>(const Anchor&) const = default;
};

std::vector<Anchor> anchorsOf(const std::vector<FoundFrame>& frames, const Geometry& geometry) {
  std::vector<Anchor> anchors;
  for (const FoundFrame& frame : frames) {
    if (frame.header != geometry.header) continue;
    uint64_t p = frame.index;
    uint64_t start = frame.position;
    if (frame.index == kStartIndex) {
      p = 0;
      start += kFrameN;
    } else if (frame.index == kEndIndex) {
      p = geometry.blocks;
    }
    anchors.push_back({p, static_cast<int64_t>(start) - static_cast<int64_t>(blockStart(geometry, p))});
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
// a codeword one symbol each instead of two; a block with such runs is
// tried both ways, since real data (a tar, say) has runs of its own.
constexpr uint64_t kZeroRun = 64;

void markZeroRuns(ConstBytes body, Bytes missing) {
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
                 Bytes body, Bytes missing) {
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

void readBody(const MappedFile& file, const Geometry& geometry, uint64_t p, const Placement& placement,
              Bytes body, Bytes missing) {
  std::fill(body.begin(), body.end(), 0);
  std::fill(missing.begin(), missing.end(), 0);
  const uint64_t origin = blockStart(geometry, p);
  const uint64_t end = kFrameN + body.size();
  const uint64_t before = std::clamp<uint64_t>(placement.cutBegin, kFrameN, end);
  const uint64_t after = std::clamp<uint64_t>(placement.cutEnd, before, end);
  readStretch(file, origin, placement.shiftBefore, kFrameN, before - kFrameN, body, missing);
  std::fill(missing.begin() + static_cast<std::ptrdiff_t>(before - kFrameN),
            missing.begin() + static_cast<std::ptrdiff_t>(after - kFrameN), 1);
  readStretch(file, origin, placement.shiftAfter, after, end - after, body, missing);
  if (placement.zerosMissing) markZeroRuns(body, missing);
}

// Corrects every codeword of the body, then checks the checksum. Symbols a
// decoder would change among the unstored zeros mean a wrong correction.
BlockResult correctBody(Codecs& codecs, const Geometry& geometry, uint64_t p, bool needParity, Bytes body,
                        ConstBytes missing) {
  const uint64_t depth = geometry.header.depth;
  const uint64_t rows = dataRows(geometry, p);
  const uint64_t k = geometry.k;
  const uint64_t seed = checksumSeed(geometry.header, p);
  const ConstBytes data = body.first(rows * depth);
  BlockResult result;
  result.failed.assign(depth, 0);
  const bool complete = std::none_of(missing.begin(), missing.end(), [](uint8_t m) { return m != 0; });
  // An intact block needs no decoding to be trusted, only to check its parity.
  if (complete && !needParity && checksumMatches(seed, data)) {
    result.exact = true;
    return result;
  }
  const Bytes parity = body.subspan(data.size(), geometry.parity * depth);
  xorParityKey(seed, parity);
  rukot::Decoder& decoder = *innerDecoder(codecs, geometry);
  std::array<uint8_t, kN> codeword{};
  std::array<uint8_t, kN> received{};
  std::vector<int32_t> erasures;
  std::vector<uint8_t> doubtful(depth, 0);
  for (uint64_t i = 0; i < depth; ++i) {
    gatherCodeword(geometry, body, rows, i, codeword.data());
    erasures.clear();
    for (uint64_t j = 0; j < rows; ++j) {
      if (missing[j * depth + i] != 0) erasures.push_back(static_cast<int32_t>(j));
    }
    for (uint64_t q = 0; q < geometry.parity; ++q) {
      if (missing[(rows + q) * depth + i] != 0) erasures.push_back(static_cast<int32_t>(k + q));
    }
    received = codeword;
    const bool decoded = erasures.size() <= geometry.parity &&
                         decodeWord(decoder, erasures, codeword.data()) &&
                         std::all_of(codeword.begin() + static_cast<std::ptrdiff_t>(rows),
                                     codeword.begin() + static_cast<std::ptrdiff_t>(k),
                                     [](uint8_t symbol) { return symbol == 0; });
    if (!decoded) {
      result.failed[i] = 1;
      ++result.failures;
      continue;
    }
    // Should the checksum disagree, a word that kept too little redundancy
    // to check itself may be the wrong codeword.
    doubtful[i] = erasures.size() > geometry.parity / 2 ? 1 : 0;
    uint64_t changed = 0;
    for (int32_t j = 0; j < kN; ++j) changed += codeword[j] != received[j] ? 1 : 0;
    // A filled-in erasure counts as a correction even if its guess was right.
    result.corrected += std::max<uint64_t>(changed, erasures.size());
    if (changed != 0) scatterCodeword(geometry, codeword.data(), rows, i, body);
  }
  xorParityKey(seed, parity);
  result.exact = checksumMatches(seed, data);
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
// window of parity rows of erasures can cover, and at the body's head or
// tail; last, the plain ones again with runs of zeros as erasures.
std::vector<Placement> placementsFor(const Geometry& geometry, uint64_t p, int64_t before, int64_t after) {
  std::vector<Placement> placements{plainPlacement(before, false)};
  if (before == after) {
    placements.push_back(plainPlacement(before, true));
    return placements;
  }
  placements.push_back(plainPlacement(after, false));
  const uint64_t window = geometry.parity * geometry.header.depth;
  const uint64_t end = kFrameN + bodySize(geometry, p);
  const int64_t gap = before - after;
  const uint64_t removed = gap > 0 ? static_cast<uint64_t>(gap) : 0;
  if (removed < window) {
    const uint64_t step = window - removed;
    for (uint64_t cut = kFrameN; cut < end; cut += step)
      placements.push_back(cutPlacement(before, after, cut, cut + window));
  }
  placements.push_back(cutPlacement(before, after, kFrameN, kFrameN + window));
  placements.push_back(cutPlacement(before, after, end - std::min(end, window), UINT64_MAX));
  placements.push_back(plainPlacement(before, true));
  placements.push_back(plainPlacement(after, true));
  return placements;
}

// ---------------------------------------------------------------------------
// decode, verify, repair

// The bytes of one data block that could not be restored: all of them, or
// those of the codewords marked in failed.
struct LostBlock {
  uint64_t first;
  uint64_t size;
  std::vector<uint8_t> failed;  // empty: the whole block
};

struct Tally {
  uint64_t correctedSymbols = 0;
  uint64_t correctedBlocks = 0;
  uint64_t rebuiltBlocks = 0;  // restored by the code across blocks
  uint64_t lostBlocks = 0;
  uint64_t damagedFrames = 0;  // header copies damaged, missing or out of place
  int64_t sizeDifference = 0;  // the file's size less the size written
  std::vector<LostBlock> lost;
};

struct Session {
  Codecs& codecs;
  const Options& options;
  const char* path;
  MappedFile file;
  Geometry geometry;
  std::vector<Anchor> anchors;
  Tally tally;
};

// The shifts the nearest frames before and after block p give it.
std::pair<int64_t, int64_t> shiftsFor(const Session& session, uint64_t p) {
  const auto& anchors = session.anchors;
  const auto after = std::upper_bound(anchors.begin(), anchors.end(), Anchor{p, INT64_MAX});
  const bool hasBefore = after != anchors.begin();
  const bool hasAfter = after != anchors.end();
  const int64_t shiftBefore = hasBefore ? std::prev(after)->shift : after->shift;
  const int64_t shiftAfter = hasAfter ? after->shift : shiftBefore;
  return {shiftBefore, shiftAfter};
}

// Restores block p into body, trying its placements until one gives the
// right checksum; otherwise keeps the plain placement that lost fewest
// codewords (a window cut out as erasures always decodes to something, so
// only placements without one can say which codewords are right). Counts
// the corrections in the tally only when count is set, since a block may be
// restored more than once.
BlockResult restoreBlock(Session& session, uint64_t p, bool needParity, bool count,
                         std::vector<uint8_t>& body) {
  const Geometry& geometry = session.geometry;
  const Bytes bytes(body.data(), bodySize(geometry, p));
  std::vector<uint8_t> missing(bytes.size());
  const auto [before, after] = shiftsFor(session, p);
  const std::vector<Placement> placements = placementsFor(geometry, p, before, after);
  BlockResult best;
  std::vector<uint8_t> bestBody;
  bool haveBest = false;
  for (const Placement& placement : placements) {
    readBody(session.file, geometry, p, placement, bytes, missing);
    BlockResult result = correctBody(session.codecs, geometry, p, needParity, bytes, missing);
    if (result.exact) {
      const bool moved = placement.shiftBefore != 0 || !placement.plain;
      // Data the checksum vouches for lets a repair rebuild parity that was
      // damaged beyond correction.
      if (result.failures != 0) {
        encodeBlock(session.codecs, geometry, p, bytes);
        result.corrected += result.failures * geometry.parity;
      }
      if (count) {
        session.tally.correctedSymbols += result.corrected;
        session.tally.correctedBlocks += result.corrected != 0 || moved ? 1 : 0;
      }
      return result;
    }
    if (placement.plain && (!haveBest || result.failures < best.failures)) {
      best = std::move(result);
      bestBody.assign(bytes.begin(), bytes.end());
      haveBest = true;
    }
  }
  std::copy(bestBody.begin(), bestBody.end(), bytes.begin());
  return best;
}

// The original bytes of a data block that was not restored: those of the
// codewords not known to be right, or, when every codeword looked right
// but the checksum still disagrees, the whole block, since nothing tells
// which one is wrong.
void recordLost(const Geometry& geometry, uint64_t p, BlockResult& result, Tally& tally) {
  const Role role = roleOf(geometry, p);
  LostBlock lost{role.dataIndex * geometry.payloadPerBlock, payloadSize(geometry, p), {}};
  if (result.failures != 0 && result.failures != geometry.header.depth)
    lost.failed = std::move(result.failed);
  ++tally.lostBlocks;
  tally.lost.push_back(std::move(lost));
}

// Rebuilds the lost blocks of one column of a segment from the others
// through the outer code, into rebuilt (keyed by offset in the segment).
// False if the column lost more blocks than it has parity rows.
bool rebuildColumn(Session& session, const Segment& segment, uint64_t column,
                   const std::vector<uint8_t>& lost, std::map<uint64_t, std::vector<uint8_t>>& rebuilt,
                   std::vector<uint8_t>& body) {
  const Geometry& geometry = session.geometry;
  const uint64_t n = segment.rows + segment.parityRows;
  std::vector<int64_t> offsets(n, -1);  // -1: a row past the segment's data, all zeros
  for (uint64_t row = 0; row < segment.rows; ++row) {
    const uint64_t s = column + row * segment.columns;
    if (s < segment.data) offsets[row] = static_cast<int64_t>(s);
  }
  for (uint64_t j = 0; j < segment.parityRows; ++j)
    offsets[segment.rows + j] = static_cast<int64_t>(segment.data + column + j * segment.columns);
  std::vector<int32_t> erasures;
  for (uint64_t row = 0; row < n; ++row) {
    if (offsets[row] >= 0 && lost[static_cast<uint64_t>(offsets[row])] != 0)
      erasures.push_back(static_cast<int32_t>(row));
  }
  if (erasures.empty()) return true;
  if (erasures.size() > segment.parityRows) return false;
  rukot::Decoder* decoder =
      decoderFor(session.codecs, static_cast<int32_t>(n), static_cast<int32_t>(segment.rows));
  if (decoder == nullptr) return false;
  const uint64_t payload = geometry.payloadPerBlock;
  std::vector<std::vector<uint8_t>> payloads(n, std::vector<uint8_t>(payload, 0));
  for (uint64_t row = 0; row < n; ++row) {
    if (offsets[row] < 0 || lost[static_cast<uint64_t>(offsets[row])] != 0) continue;
    const uint64_t p = segment.firstBlock + static_cast<uint64_t>(offsets[row]);
    if (!restoreBlock(session, p, false, false, body).exact) return false;
    std::copy_n(body.begin(), payloadSize(geometry, p), payloads[row].begin());
  }
  std::array<uint8_t, kN> word{};
  for (uint64_t q = 0; q < payload; ++q) {
    for (uint64_t row = 0; row < n; ++row) word[row] = payloads[row][q];
    if (!decodeWord(*decoder, erasures, word.data())) return false;
    for (const int32_t row : erasures)
      payloads[static_cast<uint64_t>(row)][q] = word[static_cast<uint64_t>(row)];
  }
  for (const int32_t row : erasures)
    rebuilt[static_cast<uint64_t>(offsets[static_cast<uint64_t>(row)])] =
        std::move(payloads[static_cast<uint64_t>(row)]);
  return true;
}

enum class Mode { decode, verify, repair };

struct Writer {
  Session& session;
  Mode mode;
  Output* output;
};

// Hands block p, restored into body, to the output.
bool emitBlock(Writer& writer, uint64_t p, ConstBytes body) {
  const Geometry& geometry = writer.session.geometry;
  if (writer.mode == Mode::verify) return true;
  if (writer.mode == Mode::decode) {
    if (!roleOf(geometry, p).data) return true;
    return writeOutput(*writer.output, body.first(payloadSize(geometry, p)));
  }
  const auto frame = makeFrame(writer.session.codecs, geometry.header, p);
  return writeOutput(*writer.output, frame) && writeOutput(*writer.output, body.first(bodySize(geometry, p)));
}

// One segment: every block restored by the inner code and handed on in
// order until the first that is lost; then the outer code rebuilds what it
// can, and the rest of the segment is handed on from there.
bool correctSegment(Writer& writer, uint64_t s, std::vector<uint8_t>& body, Progress& progress) {
  Session& session = writer.session;
  const Geometry& geometry = session.geometry;
  const Segment segment = segmentShape(geometry, s);
  const bool needParity = writer.mode != Mode::decode;
  std::vector<uint8_t> lost(segment.span(), 0);
  uint64_t firstLost = segment.span();
  bool fine = true;
  for (uint64_t o = 0; o < segment.span(); ++o) {
    const uint64_t p = segment.firstBlock + o;
    // Past the first lost block this pass only sorts the blocks into good
    // and lost, which the checksum alone does for an intact one; the pass
    // that hands them on corrects their parity and counts.
    const bool handOn = firstLost == segment.span();
    const BlockResult result = restoreBlock(session, p, needParity && handOn, handOn, body);
    if (!result.exact) {
      lost[o] = 1;
      firstLost = std::min(firstLost, o);
    } else if (handOn) {
      fine = emitBlock(writer, p, body) && fine;
    }
    showProgress(progress, blockStart(geometry, p + 1));
  }
  if (firstLost == segment.span()) return fine;
  std::map<uint64_t, std::vector<uint8_t>> rebuilt;
  for (uint64_t column = 0; column < segment.columns; ++column)
    rebuildColumn(session, segment, column, lost, rebuilt, body);
  for (uint64_t o = firstLost; o < segment.span(); ++o) {
    const uint64_t p = segment.firstBlock + o;
    const Bytes bytes(body.data(), bodySize(geometry, p));
    if (const auto found = rebuilt.find(o); found != rebuilt.end()) {
      std::fill(bytes.begin(), bytes.end(), 0);
      std::copy_n(found->second.begin(), payloadSize(geometry, p), bytes.begin());
      if (writer.mode == Mode::repair) encodeBlock(session.codecs, geometry, p, bytes);
      ++session.tally.rebuiltBlocks;
    } else {
      BlockResult result = restoreBlock(session, p, needParity, true, body);
      // A parity block the code could not rebuild costs no data; its
      // column's lost data blocks are reported.
      if (!result.exact && roleOf(geometry, p).data) recordLost(geometry, p, result, session.tally);
    }
    fine = emitBlock(writer, p, bytes) && fine;
  }
  return fine;
}

// The header to decode with: the best voted one under which a block after
// one of its frames checks; without such a block (heavy damage everywhere)
// the best voted one. An impossible header is never among them: readFrame
// refused it.
Header chooseHeader(Session& session, const std::vector<FoundFrame>& frames,
                    const std::vector<Header>& ranked) {
  constexpr std::size_t kTries = 3;
  constexpr std::size_t kCandidates = 8;
  std::vector<uint8_t> body;
  for (const Header& header : std::span(ranked).first(std::min(ranked.size(), kCandidates))) {
    const Geometry geometry = geometryOf(header);
    std::size_t tried = 0;
    for (const FoundFrame& frame : frames) {
      if (frame.header != header || frame.index >= geometry.blocks || tried == kTries) continue;
      ++tried;
      const uint64_t size = bodySize(geometry, frame.index);
      if (frame.position + kFrameN + size > session.file.size) continue;
      body.assign(session.file.bytes + frame.position + kFrameN,
                  session.file.bytes + frame.position + kFrameN + size);
      std::vector<uint8_t> missing(size, 0);
      if (correctBody(session.codecs, geometry, frame.index, false, body, missing).exact) return header;
    }
  }
  return ranked.front();
}

struct HeldFile {
  Header header;
  uint64_t at;  // where its first frame lies
};

// The protected files the input holds, in order of place: the chosen one,
// and the others whose frames lie outside the span it takes (frames inside
// it are data, a protected file protected again).
std::vector<HeldFile> filesHeld(const Session& session, const std::vector<FoundFrame>& frames) {
  const auto& anchors = session.anchors;
  const int64_t begin = anchors.front().shift;
  const int64_t end = static_cast<int64_t>(protectedSize(session.geometry)) + anchors.back().shift;
  std::map<Header, uint64_t> others;
  for (const FoundFrame& frame : frames) {
    if (frame.header == session.geometry.header) continue;
    const auto at = static_cast<int64_t>(frame.position);
    if (at >= begin && at < end) continue;
    const auto [entry, added] = others.emplace(frame.header, frame.position);
    if (!added) entry->second = std::min(entry->second, frame.position);
  }
  std::vector<HeldFile> held{{session.geometry.header, static_cast<uint64_t>(std::max<int64_t>(0, begin))}};
  for (const auto& [header, at] : others) held.push_back({header, at});
  std::sort(held.begin(), held.end(), [](const HeldFile& a, const HeldFile& b) { return a.at < b.at; });
  return held;
}

// Maps the file and finds its header and frames; returns 0 or the exit status.
int openSession(Session& session) {
  if (!mapFile(session.path, session.file)) return kExitInputOutput;
  const char* name = displayName(session.path, false);
  const std::vector<FoundFrame> frames = findFrames(session.codecs, session.file);
  if (frames.empty()) {
    complain("%s is not a file protected by rsfile (format 3 or 2), or no copy of its header could be read",
             name);
    return kExitNotProtected;
  }
  Header header = chooseHeader(session, frames, rankHeaders(frames, session.file.size));
  session.geometry = geometryOf(header);
  session.anchors = anchorsOf(frames, session.geometry);
  const std::vector<HeldFile> held = filesHeld(session, frames);
  const uint64_t select = session.options.select;
  if (held.size() > 1 && select == 0) {
    complain("%s holds %zu protected files; --select N takes the Nth; not decoded:", name, held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
      complain("  %zu: %llu bytes, from offset %llu", i + 1,
               static_cast<unsigned long long>(held[i].header.length),
               static_cast<unsigned long long>(held[i].at));
    }
    return kExitNotProtected;
  }
  if (select > held.size()) {
    complain("%s holds %zu protected file%s; there is no file %llu to select", name, held.size(),
             held.size() == 1 ? "" : "s", static_cast<unsigned long long>(select));
    return kExitNotProtected;
  }
  if (select != 0) {
    header = held[select - 1].header;
    session.geometry = geometryOf(header);
    session.anchors = anchorsOf(frames, session.geometry);
  }
  // A truncated file still decodes, but one that holds less than half of
  // what its header claims is more likely a forged or foreign header; the
  // output never grows past twice what is there.
  const uint64_t claimed = protectedSize(session.geometry);
  if (session.file.size < claimed / 2) {
    complain(
        "%s claims an original of %llu bytes, which takes %llu bytes protected, but holds only %llu; "
        "not decoded",
        name, static_cast<unsigned long long>(header.length), static_cast<unsigned long long>(claimed),
        static_cast<unsigned long long>(session.file.size));
    return kExitNotProtected;
  }
  const auto starts = std::count_if(frames.begin(), frames.end(), [&](const FoundFrame& frame) {
    return frame.header == header && frame.index == kStartIndex;
  });
  if (starts > 1 && !session.options.quiet)
    complain("%s holds %lld copies of one protected file; they decode to one original", name,
             static_cast<long long>(starts));
  // Every frame of an intact file is where it belongs and needs no correction.
  uint64_t intactFrames = 0;
  for (const FoundFrame& frame : frames) {
    if (frame.header != header || frame.corrected) continue;
    const uint64_t p = frame.index == kStartIndex ? 0
                       : frame.index == kEndIndex ? session.geometry.blocks
                                                  : frame.index;
    const uint64_t expected = frame.index == kStartIndex ? 0 : blockStart(session.geometry, p);
    intactFrames += frame.position == expected ? 1 : 0;
  }
  session.tally.damagedFrames =
      session.geometry.blocks + 2 - std::min(intactFrames, session.geometry.blocks + 2);
  session.tally.sizeDifference = static_cast<int64_t>(session.file.size) - static_cast<int64_t>(claimed);
  return 0;
}

int outcome(const Tally& tally) {
  if (!tally.lost.empty()) return kExitLost;
  const bool damaged = tally.correctedSymbols != 0 || tally.correctedBlocks != 0 ||
                       tally.rebuiltBlocks != 0 || tally.damagedFrames != 0 || tally.sizeDifference != 0;
  return damaged ? kExitCorrected : kExitIntact;
}

// ---------------------------------------------------------------------------
// The loss report

struct Range {
  uint64_t first;
  uint64_t last;
  uint64_t bytes;  // lost bytes in first .. last
};

void appendRange(std::vector<Range>& ranges, uint64_t first, uint64_t last, uint64_t bytes) {
  if (!ranges.empty() && ranges.back().last + 1 == first) {
    ranges.back().last = last;
    ranges.back().bytes += bytes;
  } else {
    ranges.push_back({first, last, bytes});
  }
}

// Every lost byte range, exactly.
std::vector<Range> exactRanges(const Tally& tally, uint64_t depth) {
  std::vector<Range> ranges;
  for (const LostBlock& block : tally.lost) {
    if (block.failed.empty()) {
      appendRange(ranges, block.first, block.first + block.size - 1, block.size);
      continue;
    }
    for (uint64_t q = 0; q < block.size; ++q) {
      if (block.failed[q % depth] != 0) appendRange(ranges, block.first + q, block.first + q, 1);
    }
  }
  return ranges;
}

// One range per stretch of lost blocks, each with the bytes lost in it.
std::vector<Range> blockRanges(const Tally& tally, uint64_t depth) {
  std::vector<Range> ranges;
  for (const LostBlock& block : tally.lost) {
    uint64_t bytes = block.size;
    uint64_t first = block.first;
    uint64_t last = block.first + block.size - 1;
    if (!block.failed.empty()) {
      bytes = 0;
      first = UINT64_MAX;
      last = 0;
      for (uint64_t i = 0; i < depth && i < block.size; ++i) {
        if (block.failed[i] == 0) continue;
        bytes += (block.size - i + depth - 1) / depth;
        first = std::min(first, block.first + i);
        last = std::max(last, block.first + i + (block.size - 1 - i) / depth * depth);
      }
    }
    appendRange(ranges, first, last, bytes);
  }
  return ranges;
}

void printRange(const Range& range) {
  if (range.bytes == range.last - range.first + 1) {
    std::fprintf(stderr, "lost %llu..%llu\n", static_cast<unsigned long long>(range.first),
                 static_cast<unsigned long long>(range.last));
  } else {
    std::fprintf(stderr, "lost %llu..%llu (%llu bytes of them)\n",
                 static_cast<unsigned long long>(range.first), static_cast<unsigned long long>(range.last),
                 static_cast<unsigned long long>(range.bytes));
  }
}

void reportJson(const Session& session, const char* command, int status, const std::vector<Range>& ranges) {
  const Tally& tally = session.tally;
  uint64_t bytes = 0;
  for (const Range& range : ranges) bytes += range.bytes;
  std::fprintf(
      stderr,
      "{\"command\":\"%s\",\"status\":%d,\"format\":%llu,\"length\":%llu,\"blocks\":%llu,"
      "\"corrected_symbols\":%llu,\"corrected_blocks\":%llu,\"rebuilt_blocks\":%llu,"
      "\"damaged_header_copies\":%llu,\"size_difference\":%lld,\"lost_blocks\":%llu,\"lost_bytes\":%llu,"
      "\"lost\":[",
      command, status, static_cast<unsigned long long>(session.geometry.header.version),
      static_cast<unsigned long long>(session.geometry.header.length),
      static_cast<unsigned long long>(session.geometry.blocks),
      static_cast<unsigned long long>(tally.correctedSymbols),
      static_cast<unsigned long long>(tally.correctedBlocks),
      static_cast<unsigned long long>(tally.rebuiltBlocks),
      static_cast<unsigned long long>(tally.damagedFrames), static_cast<long long>(tally.sizeDifference),
      static_cast<unsigned long long>(tally.lostBlocks), static_cast<unsigned long long>(bytes));
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    std::fprintf(
        stderr, "%s[%llu,%llu,%llu]", i == 0 ? "" : ",", static_cast<unsigned long long>(ranges[i].first),
        static_cast<unsigned long long>(ranges[i].last), static_cast<unsigned long long>(ranges[i].bytes));
  }
  std::fprintf(stderr, "]}\n");
}

void report(const Session& session, const char* command, const char* done) {
  const Tally& tally = session.tally;
  const Options& options = session.options;
  const char* name = displayName(session.path, false);
  const int status = outcome(tally);
  const uint64_t depth = session.geometry.header.depth;
  const std::vector<Range> ranges = options.listAll ? exactRanges(tally, depth) : blockRanges(tally, depth);
  if (options.json) {
    reportJson(session, command, status, ranges);
    return;
  }
  if (status == kExitIntact && !options.quiet)
    complain("%s: intact, %llu blocks; %s", name, static_cast<unsigned long long>(session.geometry.blocks),
             done);
  if (status != kExitIntact && !options.quiet) {
    complain(
        "%s: damage found: %llu symbols corrected, %llu of %llu blocks corrected or found moved, %llu "
        "rebuilt "
        "from the others, %llu of %llu header copies damaged, missing or moved",
        name, static_cast<unsigned long long>(tally.correctedSymbols),
        static_cast<unsigned long long>(tally.correctedBlocks),
        static_cast<unsigned long long>(session.geometry.blocks),
        static_cast<unsigned long long>(tally.rebuiltBlocks),
        static_cast<unsigned long long>(tally.damagedFrames),
        static_cast<unsigned long long>(session.geometry.blocks + 2));
    if (tally.sizeDifference != 0) {
      complain("%s: the file is %llu bytes %s than written", name,
               static_cast<unsigned long long>(tally.sizeDifference < 0 ? -tally.sizeDifference
                                                                        : tally.sizeDifference),
               tally.sizeDifference < 0 ? "shorter" : "longer");
    }
  }
  if (status == kExitCorrected && !options.quiet) complain("%s: all corrected; %s", name, done);
  if (status != kExitLost) return;
  uint64_t bytes = 0;
  for (const Range& range : ranges) bytes += range.bytes;
  const std::size_t shown = options.listAll ? ranges.size() : std::min(ranges.size(), kReportLines);
  for (std::size_t i = 0; i < shown; ++i) printRange(ranges[i]);
  if (shown < ranges.size()) {
    complain("... and %zu more ranges; --list-all lists every lost byte range", ranges.size() - shown);
  }
  complain("%s: %llu bytes of the original in %llu blocks could not be restored, in %zu ranges", name,
           static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(tally.lostBlocks),
           ranges.size());
}

int correctFile(Codecs& codecs, const Options& options, Mode mode, const char* protectedPath,
                const char* outputPath) {
  Session session{codecs, options, protectedPath, {}, {}, {}, {}};
  if (const int failure = openSession(session); failure != 0) return failure;
  const Geometry& geometry = session.geometry;
  if (innerEncoder(codecs, geometry) == nullptr || innerDecoder(codecs, geometry) == nullptr) {
    complain("the Reed-Solomon codecs could not be set up");
    return kExitInputOutput;
  }
  // decode writes the original to its output; repair writes a whole new
  // protected file beside the old one, renamed over it only if the old one
  // was damaged, and removed otherwise.
  Output output;
  if (mode == Mode::decode && !openOutput(outputPath, options.force, output)) return kExitInputOutput;
  if (mode == Mode::repair && !openOutput(protectedPath, true, output)) return kExitInputOutput;
  Writer writer{session, mode, mode == Mode::verify ? nullptr : &output};
  bool written = mode != Mode::repair || writeOutput(output, makeFrame(codecs, geometry.header, kStartIndex));
  std::vector<uint8_t> body(kN * geometry.header.depth);
  const char* command = mode == Mode::decode ? "decode" : mode == Mode::verify ? "verify" : "repair";
  Progress progress = startProgress(command, protectedSize(geometry), options.progress);
  for (uint64_t s = 0; written && s < geometry.segments; ++s)
    written = correctSegment(writer, s, body, progress) && written;
  showProgress(progress, progress.total);
  const int status = outcome(session.tally);
  if (mode == Mode::repair)
    written = writeOutput(output, makeFrame(codecs, geometry.header, kEndIndex)) && written;
  if (mode != Mode::verify) {
    const bool keep =
        mode == Mode::decode ? written || options.keepPartial : written && status != kExitIntact;
    const mode_t fileMode = mode == Mode::repair ? session.file.mode : newFileMode();
    if (!finishOutput(output, keep, fileMode) || !written) return kExitInputOutput;
  }
  report(session, command,
         mode == Mode::decode    ? "the output is exact"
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
  const LibVersion& library = rukot::version();
  std::printf(
      "rsfile %s\nformat version %llu: RS(255,231) in blocks and RS across blocks over GF(2^8), XXH3 block "
      "checksums (xxHash %u); reads format %llu\n",
      RSFILE_VERSION, static_cast<unsigned long long>(kFormatVersion), XXH_versionNumber(),
      static_cast<unsigned long long>(kOldFormatVersion));
  std::printf("library %s %s\n", library.libraryName, library.versionText);
}

// A whole number from 1 to most.
bool parseCount(const char* text, uint64_t most, uint64_t& count) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value < 1 || value > most) return false;
  count = value;
  return true;
}

// A percentage 0 .. 100 with at most one decimal, as tenths.
bool parseRedundancy(const char* text, uint64_t& redundancy) {
  uint64_t tenths = 0;
  int decimals = -1;
  const char* at = text;
  for (; *at != '\0'; ++at) {
    if (*at == '.' && decimals < 0 && at != text) {
      decimals = 0;
    } else if (*at >= '0' && *at <= '9' && decimals < 1 && tenths <= kMaxRedundancy) {
      tenths = tenths * 10 + static_cast<uint64_t>(*at - '0');
      if (decimals >= 0) ++decimals;
    } else {
      return false;
    }
  }
  if (at == text || decimals == 0) return false;
  if (decimals < 1) tenths *= 10;
  if (tenths > kMaxRedundancy) return false;
  redundancy = tenths;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<const char*> arguments;
  bool encodeOptionGiven = false;
  bool selectGiven = false;
  bool optionsEnd = false;
  for (int a = 1; a < argc; ++a) {
    const std::string argument = argv[a];
    const auto value = [&](const char* longName) -> const char* {
      const std::string prefix = std::string(longName) + "=";
      if (argument.starts_with(prefix)) return argv[a] + prefix.size();
      return a + 1 < argc ? argv[++a] : nullptr;
    };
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
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--list-all") {
      options.listAll = true;
    } else if (argument == "-f" || argument == "--force") {
      options.force = true;
    } else if (argument == "--keep-partial") {
      options.keepPartial = true;
    } else if (argument == "--select" || argument.starts_with("--select=")) {
      const char* text = value("--select");
      if (text == nullptr || !parseCount(text, UINT32_MAX, options.select))
        return usageError("--select takes the number of a file, from 1");
      selectGiven = true;
    } else if (argument == "-d" || argument == "--depth" || argument.starts_with("--depth=")) {
      const char* text = value("--depth");
      if (text == nullptr || !parseCount(text, kMaxDepth, options.depth))
        return usageError("the depth must be a whole number from 1 to 4096");
      encodeOptionGiven = true;
    } else if (argument == "-r" || argument == "--redundancy" || argument.starts_with("--redundancy=")) {
      const char* text = value("--redundancy");
      if (text == nullptr || !parseRedundancy(text, options.redundancy))
        return usageError("the redundancy must be a percentage from 0 to 100, with at most one decimal");
      encodeOptionGiven = true;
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
  if ((twoFiles && files != 2) || (oneFile && files != 1))
    return usageError((command + (twoFiles ? " takes two files" : " takes one file")).c_str());
  if (encodeOptionGiven && command != "encode")
    return usageError("--depth and --redundancy apply to encode only");
  if (selectGiven && command != "decode" && command != "verify")
    return usageError("--select applies to decode and verify only");
  if (command == "repair" && isStandardStream(arguments[1]))
    return usageError("repair rewrites a file in place; it cannot take the standard input");
  if (twoFiles && sameFile(arguments[1], arguments[2])) {
    complain("%s and %s are the same file", arguments[1], arguments[2]);
    return kExitUsage;
  }
  Codecs codecs;
  if (!initCodecs(codecs)) {
    complain("the Reed-Solomon codecs could not be set up");
    return kExitInputOutput;
  }
  const Mode mode = command == "decode" ? Mode::decode : command == "verify" ? Mode::verify : Mode::repair;
  const int status = command == "encode" ? encodeFile(codecs, options, arguments[1], arguments[2])
                                         : correctFile(codecs, options, mode, arguments[1],
                                                       files == 2 ? arguments[2] : nullptr);
  // A run that failed gave its reasons as messages; a reader of the JSON
  // summary still gets one object, with the status.
  if (options.json && status >= kExitNotProtected)
    std::fprintf(stderr, "{\"command\":\"%s\",\"status\":%d}\n", command.c_str(), status);
  return status;
}
