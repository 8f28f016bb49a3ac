/*
 * Finds a helper program on PATH, runs it to its end or a time limit, and gives it a directory to
 * write in. Failures come back as text that reads on from the program's name, and an empty string
 * means success. The scratch directory lives as long as its object, so its files must be read
 * before that goes.
 */
#include "subprocess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

std::string FindProgram(const std::string& program) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    size_t colon = dirs.find(':', from);
    std::string dir = dirs.substr(from, colon == std::string::npos ? colon : colon - from);
    // An empty entry in PATH means the current directory: "/a::/b" searches /a, then ".", then /b.
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + program;
    struct stat st;
    // Directories can pass the X_OK test too, so the file type is checked as well.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string::npos) return std::string();
    from = colon + 1;
  }
}

std::string RunProgram(const std::string& path, const std::vector<std::string>& args,
                       int timeout_seconds) {
  std::vector<char*> argv;
  // The pointers borrow from `args`, which must stay unchanged until the spawn; the null ends the
  // list.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid;
  int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::string("it cannot be started: ") + strerror(error);

  // Polled, so that a program that hangs on a hostile file is ended.
  const time_t deadline = time(nullptr) + timeout_seconds;
  int status = 0;
  for (;;) {
    // WNOHANG makes this return 0 while the program still runs.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return "its end was lost";
    // The clock counts whole seconds, so a limit of 5 ends the run between 5 and 6 seconds after
    // its start.
    if (time(nullptr) > deadline) {
      kill(pid, SIGKILL);
      // Waits for the killed child, which would otherwise remain as a zombie.
      waitpid(pid, &status, 0);
      return "it took too long and was stopped";
    }
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::string();
  if (WIFEXITED(status)) return "it failed with exit status " + std::to_string(WEXITSTATUS(status));
  return "it was ended by signal " + std::to_string(WTERMSIG(status));
}

ScratchDir::ScratchDir() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lorvane-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data())) path_ = buffer.data();  // mkdtemp makes it mode 0700
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  // The helpers write plain files only, no subdirectories.
  if (DIR* dir = opendir(path_.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      unlink((path_ + "/" + entry->d_name).c_str());
    }
    closedir(dir);
  }
  // rmdir removes only an empty directory, hence the unlinking first.
  rmdir(path_.c_str());
}
