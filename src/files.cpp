/*
 * Reads input files under a byte limit, decides which names a restricted run may read, and writes
 * output through a temporary file that replaces its target at the end. Nothing is kept between
 * calls: a result travels in the return value, the caller's string or an OutputFile. An OutputFile
 * comes from OpenOutputFile and ends in either CommitOutputFile or DiscardOutputFile, which both
 * go by whether its temporary name is empty.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "platform.h"

namespace {

// The canonical form of an existing path: symbolic links followed, "." and
// ".." resolved. Empty when it does not exist.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::string();
  std::string result(resolved);
  free(resolved);
  return result;
}

// Compares whole components, split at either kind of slash, so "a/../b" matches and "a..b" does
// not.
bool HasDotDot(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

bool IsAbsolute(const std::string& name) {
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
  // A drive letter means the same on the systems that have them.
  return name.size() >= 2 && name[1] == ':';
}

}  // namespace

ReadResult ReadWholeFile(const std::string& name, uint64_t limit, std::string& text) {
  // Closed on every way out, running out of memory among them.
  FileHandle f(fopen(HostPath(name).c_str(), "rb"));
  // ENOTDIR means that a leading component of the path is a plain file, so the name cannot exist
  // either.
  if (!f) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kUnreadable;
  struct stat st;
  if (fstat(fileno(f.get()), &st) != 0) return ReadResult::kUnreadable;
  if (S_ISDIR(st.st_mode)) return ReadResult::kDirectory;
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) return ReadResult::kTooLarge;
  // One allocation of the file's size, so a large document is held once and
  // not copied as the string grows; a pipe has no size and grows as it reads.
  if (S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(text.size() + static_cast<size_t>(st.st_size));
  return ReadWholeStream(f.get(), limit, text);
}

ReadResult ReadWholeStream(FILE* stream, uint64_t limit, std::string& text) {
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0) {
    // Text already in the string on entry counts towards the limit, and both failure exits clear
    // it along with what was read.
    if (text.size() + n > limit) {
      text.clear();
      return ReadResult::kTooLarge;
    }
    text.append(buffer, n);
  }
  // fread returns 0 at the end and on an error alike; only ferror tells them apart.
  if (ferror(stream)) {
    text.clear();
    return ReadResult::kUnreadable;
  }
  return ReadResult::kRead;
}

std::optional<std::string> RestrictedRefusal(const std::string& name, const std::string& root,
                                             bool named_by_document) {
  if (named_by_document && IsAbsolute(name)) return std::string("an absolute file name");
  if (named_by_document && HasDotDot(name)) return std::string("a file name with '..'");
  const std::string real = RealPath(HostPath(name));
  if (real.empty()) return std::nullopt;
  const std::string real_root = RealPath(HostPath(root.empty() ? "." : root));
  if (real_root.empty()) return std::string("a file outside the document's directory");
  // The root itself has no trailing slash and would fail the prefix test below.
  if (real == real_root) return std::nullopt;
  // The closing slash keeps siblings out: with root "/a/b", "/a/bc" does not match "/a/b/". For
  // "/" a second slash would match nothing.
  const std::string prefix = real_root == "/" ? real_root : real_root + "/";
  if (real.compare(0, prefix.size(), prefix) != 0)
    return std::string("a file outside the document's directory");
  return std::nullopt;
}

std::optional<uint64_t> ParseSize(const std::string& text) {
  // strtoull would accept leading blanks and a sign, and turn "-1" into a huge value, so the first
  // character must be a digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  // strtoull sets errno on overflow but does not reset it on success.
  errno = 0;
  char* end = nullptr;
  unsigned long long value = strtoull(text.c_str(), &end, 10);
  if (errno == ERANGE) return std::nullopt;
  int shift = 0;
  switch (*end) {
    case '\0': break;
    case 'K': case 'k': shift = 10; ++end; break;
    case 'M': case 'm': shift = 20; ++end; break;
    case 'G': case 'g': shift = 30; ++end; break;
    default: return std::nullopt;
  }
  if (*end != '\0') return std::nullopt;
  // Checked before shifting, which would silently drop high bits: with G the largest value is
  // 17179869183. "64K" gives 64 << 10 = 65536.
  if (shift && value > (ULLONG_MAX >> shift)) return std::nullopt;
  return static_cast<uint64_t>(value) << shift;
}

std::optional<OutputFile> OpenOutputFile(const std::string& target) {
  OutputFile file;
  file.target = HostPath(target);
  struct stat st;
  bool exists = lstat(file.target.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    // The link stays; the file it points to is replaced.
    std::string real = RealPath(file.target);
    if (!real.empty()) file.target = real;
    exists = stat(file.target.c_str(), &st) == 0;
  }
  if (!exists || S_ISREG(st.st_mode)) {
    // The temporary file goes in the target's own directory because rename cannot cross file
    // systems. A bare name leaves dir empty, meaning the current directory.
    const size_t slash = file.target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : file.target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? file.target : file.target.substr(slash + 1);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[16];
      snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
      std::string name = dir + "." + base + "." + suffix + ".tmp";
      // O_EXCL makes open fail on a name already taken, so no existing file is overwritten; the
      // loop then draws another suffix.
      int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        break;  // no file can be made here: the target is written directly
      }
      if (exists) fchmod(fd, st.st_mode & 07777);
      file.stream.reset(fdopen(fd, "w"));
      if (!file.stream) {
        // A failed fdopen leaves the descriptor open, and no stream owns it yet.
        close(fd);
        unlink(name.c_str());
        break;
      }
      file.temporary = name;
      return file;
    }
  }
  // Opening with "w" empties an existing regular file at once. The temporary name stays empty,
  // which tells CommitOutputFile that there is nothing to rename.
  file.stream.reset(fopen(file.target.c_str(), "w"));
  if (!file.stream) return std::nullopt;
  return file;
}

bool CommitOutputFile(OutputFile& file) {
  bool ok = true;
  // fclose flushes the last buffered bytes, so a full disk may show only here, and its result
  // decides whether the rename happens. release() gives up ownership first, or the deleter would
  // close the stream twice.
  if (file.stream) ok = fclose(file.stream.release()) == 0;
  if (file.temporary.empty()) return ok;
  if (ok) ok = rename(file.temporary.c_str(), file.target.c_str()) == 0;
  if (!ok) unlink(file.temporary.c_str());
  // With the name cleared, a later CommitOutputFile or DiscardOutputFile finds nothing to do.
  file.temporary.clear();
  return ok;
}

void DiscardOutputFile(OutputFile& file) {
  file.stream.reset();
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
}
