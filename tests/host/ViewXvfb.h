#pragma once

#include <string>
#include <sys/types.h>

namespace testhost {

// A private X server for editor tests: Xvfb on a display number it picks itself, without TCP.
// Start() sets DISPLAY for the process, so the plug-in connects to it; the destructor stops it.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool Installed();
    // False (with the reason in Error()) when no server came up.
    bool Start(int width = 1024, int height = 768, int depth = 24);
    void Stop();

    const std::string& Display() const { return mDisplay; }
    const std::string& Error() const { return mError; }

private:
    pid_t mPid = -1;
    std::string mDisplay, mError;
};

// One server for the whole test process, started on first use. Null, with a reason, when Xvfb
// is missing or would not start.
XvfbServer* SharedXvfb(std::string* why = nullptr);

} // namespace testhost
