// The files rsfile reads and writes, its messages and its progress line.
#include "files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace rsfile {

namespace {

// Files at least this large show a progress line, when stderr is a terminal.
constexpr uint64_t kProgressThreshold = 8u << 20;

// The temporary file being written, removed should a signal end the run;
// the one piece of global state, since a handler can reach no other.
char pendingTemporary[PATH_MAX + 32];

// Raising the signal again under its default action ends the process by that signal, so a parent
// such as a shell sees the true cause instead of an ordinary exit status.
extern "C" void removePendingAndExit(int signalNumber) {
  if (pendingTemporary[0] != '\0') unlink(pendingTemporary);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};

void removeOnSignals(const std::string& temporary) {
  // A name that does not fit together with its final zero byte is not registered, and the signals
  // keep the action they had.
  if (temporary.size() >= sizeof pendingTemporary) return;
  // The name is stored before the handlers are installed, so that a handler cannot run on a
  // half-copied path.
  std::memcpy(pendingTemporary, temporary.c_str(), temporary.size() + 1);
  for (const int signalNumber : kEndingSignals) signal(signalNumber, removePendingAndExit);
}

// mkstemp on name, with the handlers that remove it installed before any
// of the ending signals can arrive: one arriving between the creation and
// the handlers would otherwise leave the file behind.
int createRemovedOnSignals(std::string& name) {
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (const int signalNumber : kEndingSignals) sigaddset(&ending, signalNumber);
  sigprocmask(SIG_BLOCK, &ending, &before);
  // mkstemp writes the name it chose over the X's in the caller's string, which is the name
  // registered next.
  const int descriptor = mkstemp(name.data());
  if (descriptor >= 0) removeOnSignals(name);
  // A signal held back since the block is delivered here, once the name is registered. Restoring
  // the saved mask, not simply unblocking, keeps blocked what was blocked on entry.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return descriptor;
}

// The default actions come back before the name is cleared, so no handler reads the buffer while
// it changes.
void forgetPending() {
  for (const int signalNumber : kEndingSignals) signal(signalNumber, SIG_DFL);
  pendingTemporary[0] = '\0';
}

}  // namespace

void complain(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fprintf(stderr, "rsfile: ");
  std::vfprintf(stderr, format, arguments);
  std::fprintf(stderr, "\n");
  va_end(arguments);
}

// ---------------------------------------------------------------------------
// Progress, with the rate and the time left

Progress startProgress(const char* action, uint64_t total, bool forced) {
  const bool shown = forced || (total >= kProgressThreshold && isatty(fileno(stderr)) != 0);
  // A total of zero is never shown, which keeps showProgress from dividing by zero. The -1 differs
  // from every percentage, so the first call draws even at 0 %.
  return {action, total, shown && total > 0, -1, std::chrono::steady_clock::now()};
}

void showProgress(Progress& progress, uint64_t done) {
  if (!progress.shown) return;
  // Without this limit, a done beyond the total would make the unsigned subtraction for the time
  // left wrap around.
  done = std::min(done, progress.total);
  const int percent = static_cast<int>(done * 100 / progress.total);
  // The line is redrawn only when the whole percentage changes: for 8 MiB, about every 84 kB. The
  // final call passes regardless, since it also ends the line.
  if (percent == progress.lastPercent && done < progress.total) return;
  progress.lastPercent = percent;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - progress.started).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  // With 3 of 12 MiB done in 2 seconds, the rate is 1.5 MiB/s and the remaining 9 MiB take 6 s.
  const double left = rate > 0 ? static_cast<double>(progress.total - done) / rate : 0;
  std::fprintf(stderr, "\rrsfile %s: %3d%% of %.1f MiB, %.1f MiB/s, %.0f s left ", progress.action, percent,
               static_cast<double>(progress.total) / (1 << 20), rate / (1 << 20), left);
  if (done >= progress.total) std::fprintf(stderr, "\n");
}

// ---------------------------------------------------------------------------
// Files

bool isStandardStream(const char* path) { return std::strcmp(path, "-") == 0; }

const char* displayName(const char* path, bool output) {
  return isStandardStream(path) ? (output ? "standard output" : "standard input") : path;
}

// Also cleans up after a mapFile that failed halfway: bytes is set only once a mapping exists, and
// the comparison skips both -1 and the standard descriptors, which stay open.
MappedFile::~MappedFile() {
  if (bytes != nullptr) munmap(const_cast<uint8_t*>(bytes), size);
  if (descriptor > STDERR_FILENO) close(descriptor);
}

// Returns a descriptor the caller must close, or -1 with errno telling the cause.
int spoolStandardInput() {
  const char* directory = std::getenv("TMPDIR");
  std::string name =
      std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/rsfile-XXXXXX";
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return -1;
  // With its name gone, the file lives only as long as the descriptor, so nothing stays behind
  // however the run ends.
  unlink(name.c_str());
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got == 0) return descriptor;
    if (got < 0 && errno == EINTR) continue;
    // A write may take only part of the buffer: if 300000 of 1048576 bytes go out, the next turn
    // writes the other 748576. A failed read skips this loop and is handled after it.
    for (ssize_t put = 0; got > 0 && put < got;) {
      const ssize_t wrote = write(descriptor, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        // The error is saved because close may overwrite errno; a write that returns 0 sets none,
        // so ENOSPC stands in.
        const int error = wrote < 0 ? errno : ENOSPC;
        close(descriptor);
        errno = error;
        return -1;
      }
      put += wrote;
    }
    if (got < 0) {
      const int error = errno;
      close(descriptor);
      errno = error;
      return -1;
    }
  }
}

bool mapFile(const char* path, MappedFile& file) {
  const char* name = displayName(path, false);
  file.descriptor = isStandardStream(path) ? STDIN_FILENO : open(path, O_RDONLY);
  if (file.descriptor < 0) {
    complain("cannot open %s: %s", name, std::strerror(errno));
    return false;
  }
  struct stat status {};
  if (fstat(file.descriptor, &status) != 0) {
    complain("cannot read %s: %s", name, std::strerror(errno));
    return false;
  }
  // Input redirected from a regular file is mapped directly; a pipe or terminal cannot be, so its
  // copy takes over and fstat refills status with the copy's size and mode.
  if (!S_ISREG(status.st_mode) && file.descriptor == STDIN_FILENO) {
    file.descriptor = spoolStandardInput();
    if (file.descriptor < 0 || fstat(file.descriptor, &status) != 0) {
      complain("cannot keep a copy of the standard input: %s", std::strerror(errno));
      return false;
    }
  }
  if (!S_ISREG(status.st_mode)) {
    complain("%s is not a regular file", name);
    return false;
  }
  // Only the permission bits are kept; repair gives them to the rewritten file.
  file.mode = status.st_mode & 07777;
  if (static_cast<uint64_t>(status.st_size) > SIZE_MAX) {
    complain("%s is too large to map on this machine", name);
    return false;
  }
  file.size = static_cast<std::size_t>(status.st_size);
  // mmap rejects a length of zero, so an empty file succeeds with bytes still null.
  if (file.size == 0) return true;
  void* address = mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, file.descriptor, 0);
  if (address == MAP_FAILED) {
    complain("cannot map %s: %s", name, std::strerror(errno));
    return false;
  }
  file.bytes = static_cast<const uint8_t*>(address);
  return true;
}

bool sameFile(const char* first, const char* second) {
  if (isStandardStream(first) || isStandardStream(second)) return false;
  struct stat a {};
  struct stat b {};
  // Device and inode together identify a file, so hard links and symbolic links to it match too. A
  // path that does not exist yet matches nothing.
  return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool openOutput(const char* path, bool replace, Output& output) {
  output.name = displayName(path, true);
  output.replace = replace;
  if (isStandardStream(path)) {
    output.direct = true;
    output.stream = stdout;
    return true;
  }
  struct stat status {};
  // Renaming over a device such as /dev/null would replace the device itself, hence the direct
  // write.
  if (stat(path, &status) == 0 && !S_ISREG(status.st_mode)) {
    output.direct = true;
    output.stream = std::fopen(path, "wb");
    if (output.stream == nullptr) complain("cannot open %s: %s", path, std::strerror(errno));
    return output.stream != nullptr;
  }
  // A symbolic link stays a link: the file it points to is the one replaced.
  char* real = realpath(path, nullptr);
  // realpath fails for a file that does not exist yet; the path is then used as given.
  output.target = real != nullptr ? real : path;
  std::free(real);
  // lstat does not follow links, so a link pointing nowhere also counts as existing.
  if (!output.replace && lstat(output.target.c_str(), &status) == 0) {
    complain("%s exists; --force replaces it", path);
    return false;
  }
  // Staying in the target's directory keeps both names on one file system, which rename and link
  // require.
  output.temporary = output.target + ".rsfile-XXXXXX";
  const int descriptor = createRemovedOnSignals(output.temporary);
  if (descriptor >= 0) output.stream = fdopen(descriptor, "wb");
  if (output.stream == nullptr) {
    complain("cannot create a file beside %s: %s", path, std::strerror(errno));
    if (descriptor >= 0) {
      close(descriptor);
      std::remove(output.temporary.c_str());
      forgetPending();
    }
    return false;
  }
  return true;
}

bool writeOutput(Output& output, std::span<const uint8_t> bytes) {
  // After the first failure nothing more is written, and the original error stays for finishOutput
  // to report.
  if (output.error != 0) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), output.stream) == bytes.size()) return true;
  output.error = errno != 0 ? errno : EIO;
  return false;
}

bool finishOutput(Output& output, bool keep, mode_t mode) {
  bool fine = output.error == 0;
  // mkstemp creates the file readable and writable by its owner alone, so the wanted mode must be
  // set explicitly.
  if (!output.direct) fine = fchmod(fileno(output.stream), mode) == 0 && fine;
  // Buffered bytes may fail only now, so earlier successful writes prove nothing until the flush
  // and close succeed.
  if (fine && std::fflush(output.stream) != 0) output.error = errno;
  if (output.direct) {
    if (output.stream != stdout) fine = std::fclose(output.stream) == 0 && fine;
  } else if (std::fclose(output.stream) != 0 && output.error == 0) {
    output.error = errno;
  }
  fine = fine && output.error == 0;
  if (!fine) {
    complain("could not write %s: %s", output.name.c_str(),
             std::strerror(output.error != 0 ? output.error : EIO));
  }
  if (output.direct) return fine;
  forgetPending();
  // Reached with fine true when repair found no damage: the copy is dropped and the result is
  // still success.
  if (!keep) {
    std::remove(output.temporary.c_str());
    return fine;
  }
  int renamed = 0;
  if (output.replace) {
    renamed = std::rename(output.temporary.c_str(), output.target.c_str());
  } else {
    // A link fails if another run created the target meanwhile.
    renamed = link(output.temporary.c_str(), output.target.c_str());
    if (renamed == 0) std::remove(output.temporary.c_str());
  }
  if (renamed != 0) {
    complain("could not create %s: %s", output.name.c_str(), std::strerror(errno));
    std::remove(output.temporary.c_str());
    return false;
  }
  // When a partial output is kept, it has received the target's name by now, yet the result
  // remains false.
  return fine;
}

mode_t newFileMode() {
  // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace rsfile
