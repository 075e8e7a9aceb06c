#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/view/x11/X11Coordinates.h"
#include "framework/view/x11/X11PixelFormat.h"

class IGraphicsX11;

// The editor's child window inside the host's window, on an X connection of its own. It turns
// the connection's events into draw requests and mouse calls of its graphics object and shows
// the back buffer. Everything runs on the thread that opened it.
class IGraphicsX11Window {
public:
    // Connects to $DISPLAY and maps a child window of parent at the editor's size; null when
    // the server or the parent window cannot be had.
    static std::unique_ptr<IGraphicsX11Window> Create(IGraphicsX11* graphics, uint32_t parent);
    ~IGraphicsX11Window();
    IGraphicsX11Window(const IGraphicsX11Window&) = delete;
    IGraphicsX11Window& operator=(const IGraphicsX11Window&) = delete;

    // Destroys the window and closes the connection; from then on every call does nothing.
    void Close();

    // The timer tick: takes in the events that have arrived (some hosts never report the
    // connection as readable), then asks for the dirty area to be redrawn. False once the
    // window or the connection is gone.
    bool OnTimer();
    // The connection is readable.
    bool OnEvents();
    // Draws the whole editor now, for a host that gives no run loop to wait for Expose on.
    void DrawNow();
    bool Present(const IRECT& area);

    int FileDescriptor() const;
    xcb_connection_t* Connection() const { return mConn; }

private:
    IGraphicsX11Window(IGraphicsX11* graphics, xcb_connection_t* conn);
    bool Open(uint32_t parent);
    bool ProcessEvents();
    bool Alive() const;
    void Flush();
    void OnExpose(const X11Rect& r);
    void OnButton(const xcb_button_press_event_t* e, bool press);
    void OnMotion(const xcb_motion_notify_event_t* e);
    void EditorPosition(int x11X, int x11Y, int* x, int* y) const;
    int ClickCount(const xcb_button_press_event_t* e);

    IGraphicsX11* mGraphics;
    xcb_connection_t* mConn;
    xcb_window_t mWindow = 0;
    xcb_gcontext_t mGC = 0;
    bool mWindowAlive = false;
    X11PixelFormat mFormat;
    size_t mMaxPutBytes = 0;
    std::vector<uint8_t> mImage;

    // Expose rectangles of one series, united and drawn when its last one arrives.
    X11Rect mExposed;
    bool mHaveExposed = false;

    xcb_timestamp_t mLastPressTime = 0;
    int mLastPressButton = 0, mLastPressX = 0, mLastPressY = 0, mClickCount = 0;
};
