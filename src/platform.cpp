/*
 * Turns the converter's backslash paths into ones the host can open, and answers questions about
 * files through stat. JoinPath and SameFile convert with HostPath, while FileReadable takes its
 * path as it stands. Nothing is kept between calls.
 */
#include "platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "files.h"

#ifndef LORVANE_BUILD_CFG_DIR
#define LORVANE_BUILD_CFG_DIR "cfg"
#endif
#ifndef LORVANE_INSTALL_CFG_REL
#define LORVANE_INSTALL_CFG_REL "../share/lorvane/cfg"
#endif

std::string HostPath(const std::string& path) {
  std::string result = path;
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

std::string JoinPath(const std::string& dir, const std::string& file) {
  // Without a directory, `file` comes back unchanged, its backslashes included.
  if (dir.empty()) return file;
  char last = dir.back();
  if (last == '/' || last == '\\') return HostPath(dir + file);
  return HostPath(dir + "/" + file);
}

std::string::size_type LastDirSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableDir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminating null, so the length comes from `n`.
  std::string path(buffer, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string DefaultConfigDir() {
  std::string exe_dir = ExecutableDir();
  if (!exe_dir.empty()) {
    // From /opt/bin the default gives /opt/bin/../share/lorvane/cfg.
    std::string installed = JoinPath(exe_dir, LORVANE_INSTALL_CFG_REL);
    if (IsDirectory(installed)) return installed;
  }
  return LORVANE_BUILD_CFG_DIR;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(HostPath(a).c_str(), &sa) != 0 || stat(HostPath(b).c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must match; hard links count as the
  // same file.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool FileReadable(const std::string& path) {
  struct stat st;
  // Opening a FIFO could block, so only regular files go on to fopen.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return FileHandle(fopen(path.c_str(), "rb")) != nullptr;
}
