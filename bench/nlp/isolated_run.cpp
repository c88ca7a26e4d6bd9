// Runs one solve in a forked child so that a hang or a crash costs one row,
// not the run: the parent waits on a pipe for at most the limit plus a grace
// period and then kills the child.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "solve_result.h"

namespace nlpbench {
namespace {

constexpr double kGraceSeconds = 10.0;

bool readAll(int fd, char *buf, size_t size, std::chrono::steady_clock::time_point deadline) {
  size_t got = 0;
  while (got < size) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t r = read(fd, buf + got, size - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void setStatusText(SolveResult &r, const char *text) { std::snprintf(r.statusText, sizeof r.statusText, "%s", text); }

SolveResult runIsolated(const std::function<SolveResult()> &solve, double limit, bool showLog) {
  int fds[2];
  SolveResult failed;
  if (pipe(fds) != 0) {
    failed.crashed = true;
    setStatusText(failed, "no pipe");
    return failed;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Solver logs stay out of the table: dropped, or sent to stderr when asked for.
    const int sink = showLog ? STDERR_FILENO : open("/dev/null", O_WRONLY);
    if (sink >= 0) dup2(sink, STDOUT_FILENO);
    const SolveResult r = solve();
    const char *p = reinterpret_cast<const char *>(&r);
    size_t done = 0;
    while (done < sizeof r) {
      const ssize_t w = write(fds[1], p + done, sizeof r - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    failed.crashed = true;
    setStatusText(failed, "no fork");
    return failed;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(limit + kGraceSeconds));
  SolveResult r;
  const bool complete = readAll(fds[0], reinterpret_cast<char *>(&r), sizeof r, deadline);
  close(fds[0]);
  if (!complete) kill(pid, SIGKILL);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (complete) return r;
  failed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) != SIGKILL) {
    failed.crashed = true;
    setStatusText(failed, "crashed");
  } else if (failed.seconds >= limit) {
    failed.timedOut = true;
    setStatusText(failed, "killed at limit");
  } else {
    failed.crashed = true;
    setStatusText(failed, "no result");
  }
  return failed;
}

}  // namespace nlpbench
