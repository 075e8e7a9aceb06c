/*
 * Runs an Xvfb child process, learns its display number through a pipe and points DISPLAY at it,
 * so code in this process can open windows without a real screen. Start() first calls Stop(), and
 * calls it again when no number arrives, so one object owns at most one child, held in mPid.
 * SharedXvfb() keeps one such server in function statics.
 */
#include "ViewXvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace testhost {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

} // namespace

XvfbServer::~XvfbServer() {
    Stop();
}

bool XvfbServer::Installed() {
    return access(kXvfb, X_OK) == 0;
}

bool XvfbServer::Start(int width, int height, int depth) {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) {
        mError = "pipe failed";
        return false;
    }
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // Both argument strings are built before fork(), so the child allocates nothing between fork()
    // and execl().
    const std::string displayFd = std::to_string(fds[1]);
    mPid = fork();
    if (mPid == 0) {
        close(fds[0]);
        // A test that dies leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        // The server picks a free display number and writes it to the pipe once it listens.
        execl(kXvfb, kXvfb, "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit() skips the exit handlers and buffered output that fork() copied from the test
        // process.
        _exit(127);
    }
    // Without closing this copy of the write end, read() could not report end of file when the
    // child dies early.
    close(fds[1]);
    if (mPid < 0) {
        close(fds[0]);
        mError = "fork failed";
        return false;
    }

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
        // The number may arrive in pieces; the newline marks its end.
        if (number.find('\n') != std::string::npos)
            break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    if (number.empty()) {
        mError = "Xvfb did not report a display";
        Stop();
        return false;
    }
    mDisplay = ":" + number;
    setenv("DISPLAY", mDisplay.c_str(), 1);
    return true;
}

void XvfbServer::Stop() {
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        // Waits up to about 2 seconds (100 times 20 ms). Once the child is reaped here, the next
        // waitpid() returns -1, not 0, so SIGKILL is skipped.
        for (int i = 0; i < 100 && waitpid(mPid, &status, WNOHANG) == 0; ++i)
            usleep(20000);
        if (waitpid(mPid, &status, WNOHANG) == 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, &status, 0);
        }
    }
    mPid = -1;
    mDisplay.clear();
}

XvfbServer* SharedXvfb(std::string* why) {
    static std::unique_ptr<XvfbServer> server;
    static std::string reason;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is remembered and not retried by each later caller.
        tried = true;
        if (!XvfbServer::Installed()) {
            reason = "Xvfb is not installed";
        } else {
            server = std::make_unique<XvfbServer>();
            if (!server->Start()) {
                reason = server->Error();
                server.reset();
            }
        }
    }
    if (why)
        *why = reason;
    return server.get();
}

} // namespace testhost
