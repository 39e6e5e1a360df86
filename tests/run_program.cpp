/*
 * Input and both outputs go through temporary files, so the parent can simply wait for the child
 * and read the results afterwards. The child puts its descriptors in place of the standard three
 * and then executes the program. Setup failures in the parent throw, while those in the child show
 * up only as exit status 126 or 127.
 */
#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace deque_test {
namespace {

// A temporary file, removed when it goes out of scope. Files rather than
// pipes keep the parent free of any read/write ordering with the child.
class TempFile {
 public:
  explicit TempFile(const std::string& contents) {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr ? dir : "/tmp") + "/deque-run-XXXXXX";
    // Replaces the X's in path_ in place, so path_ then names the real file.
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) {
      throw std::runtime_error("mkstemp failed");
    }
    // Written through a separate open, which leaves fd_ at offset 0: the child reads the input
    // from its start.
    std::ofstream(path_, std::ios::binary) << contents;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    close(fd_);
    (void)std::remove(path_.c_str());  // best effort: it is a temporary
  }
  int fd() const { return fd_; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

ProgramRun run_program(const std::string& path,
                       const std::vector<std::string>& args,
                       const std::string& input, const std::string& stdout_to,
                       const std::string& stdin_from) {
  TempFile in(input);
  const int in_fd =
      stdin_from.empty() ? in.fd() : open(stdin_from.c_str(), O_RDONLY);
  if (in_fd < 0) {
    throw std::runtime_error("cannot open " + stdin_from);
  }
  TempFile out("");
  TempFile err("");
  std::vector<std::string> storage = {path};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  // argv points into these strings, so storage must not change from here until execv.
  for (std::string& arg : storage) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) {
    throw std::runtime_error("fork failed");
  }
  if (child == 0) {
    const int out_fd =
        stdout_to.empty() ? out.fd() : open(stdout_to.c_str(), O_WRONLY);
    if (out_fd < 0 || dup2(in_fd, STDIN_FILENO) < 0 ||
        dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err.fd(), STDERR_FILENO) < 0) {
      // _exit skips destructors and stdio flushing; a normal exit could write the parent's
      // buffered output twice.
      _exit(126);
    }
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  // The TempFile closes its own descriptor, so only one opened from stdin_from is closed here.
  if (in_fd != in.fd()) {
    close(in_fd);
  }
  int raw = 0;
  if (waitpid(child, &raw, 0) != child) {
    throw std::runtime_error("waitpid failed");
  }
  ProgramRun run;
  run.out = out.read();
  run.err = err.read();
  run.exited = WIFEXITED(raw);
  run.status = run.exited ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace deque_test
