/*
 * Owns one X11 child window and its private server connection, and translates between X events and
 * the editor. Open finds the parent's screen, records its pixel format and maps the window. The
 * timer turns dirty areas into Expose events, so that repaints asked for by the editor and by the
 * server both reach Draw through ProcessEvents, while Present sends back buffer pixels to the
 * window. Handlers can lead to Close, which clears mGraphics and mConn, so code that runs after an
 * event checks them again. The bool results tell IGraphicsX11 whether the window was lost; a
 * deliberate close counts as no loss.
 */
#include "framework/view/x11/IGraphicsX11Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/LICE.h"
#include "framework/view/x11/IGraphicsX11.h"

namespace {

// The mapped bit in the flags word of the _XEMBED_INFO property.
constexpr uint32_t kXEmbedMapped = 1;
// The double-click limits most Linux desktops use.
constexpr xcb_timestamp_t kDoubleClickMs = 400;
// Pixels on each axis separately, so a second press 5 across and 5 down still counts.
constexpr int kDoubleClickDistance = 5;
// xcb_put_image's own header, which counts against the request length.
constexpr size_t kPutImageHeaderBytes = 24;

// The xcb library allocates replies and events with malloc and leaves them to the caller, so they
// need free rather than delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The 0 asks the server to create the atom if it does not exist yet. A failed request gives
// XCB_ATOM_NONE, which the caller treats as having no such property.
xcb_atom_t InternAtom(xcb_connection_t* conn, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A display can have several screens, and the parent's root window tells which one it is on.
xcb_screen_t* ScreenWithRoot(xcb_connection_t* conn, xcb_window_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(conn)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root)
            return it.data;
    return nullptr;
}

X11PixelFormat FormatOf(xcb_connection_t* conn, const xcb_screen_t* screen) {
    X11PixelFormat fmt;
    const xcb_setup_t* setup = xcb_get_setup(conn);
    fmt.depth = screen->root_depth;
    fmt.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    // Storage size is not the depth: a screen of depth 24 commonly keeps 32 bits per pixel, and
    // rows are padded to the scanline unit.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth) {
            fmt.bitsPerPixel = it.data->bits_per_pixel;
            fmt.scanlinePad = it.data->scanline_pad;
        }
    // The channel masks belong to a visual, and visuals are listed under their depths, so the
    // search goes through every depth for the root visual, the one the window is created with.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen->root_visual)
                continue;
            fmt.trueColor = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR;
            fmt.redMask = v.data->red_mask;
            fmt.greenMask = v.data->green_mask;
            fmt.blueMask = v.data->blue_mask;
        }
    }
    return fmt;
}

// The button comes from the caller because X reports the state from just before the event: on a
// left press the left button's bit is not set yet. The second flag is true for the right button,
// and otherwise follows Mod4, usually the Super key.
IMouseModifiers Modifiers(uint16_t state, bool leftHandler) {
    const bool command = (state & XCB_MOD_MASK_4) != 0;
    return IMouseModifiers(leftHandler, leftHandler ? command : true,
                           (state & XCB_MOD_MASK_SHIFT) != 0, (state & XCB_MOD_MASK_CONTROL) != 0,
                           (state & XCB_MOD_MASK_1) != 0);
}

} // namespace

IGraphicsX11Window::IGraphicsX11Window(IGraphicsX11* graphics, xcb_connection_t* conn)
    : mGraphics(graphics), mConn(conn) {}

IGraphicsX11Window::~IGraphicsX11Window() {
    Close();
}

std::unique_ptr<IGraphicsX11Window> IGraphicsX11Window::Create(IGraphicsX11* graphics,
                                                               uint32_t parent) {
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return nullptr;
    }
    std::unique_ptr<IGraphicsX11Window> window(new IGraphicsX11Window(graphics, conn));
    // On failure the unique_ptr destroys the half-built window, whose destructor closes the
    // connection.
    if (!window->Open(parent))
        return nullptr;
    return window;
}

bool IGraphicsX11Window::Open(uint32_t parent) {
    // The parent belongs to the host, so this round trip both checks that it exists and finds its
    // root window.
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(mConn, xcb_get_geometry(mConn, parent), nullptr));
    if (!geometry)
        return false;
    xcb_screen_t* screen = ScreenWithRoot(mConn, geometry->root);
    if (!screen)
        return false;
    mFormat = FormatOf(mConn, screen);

    // A background of None: the server paints nothing before our Expose handling does, so
    // nothing flickers. Colormap and border are given so any parent visual will do.
    mWindow = xcb_generate_id(mConn);
    const uint32_t mask =
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    // The protocol reads the values in the order of their mask bits, lowest first: back pixmap,
    // border pixel, event mask, colormap. A new attribute must go in at its bit's place.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                               screen->default_colormap};
    // The checked request waits for the server's verdict, so a refused window fails here instead
    // of showing up later as a stray error event.
    xcb_generic_error_t* error = xcb_request_check(
        mConn, xcb_create_window_checked(mConn, screen->root_depth, mWindow, parent, 0, 0,
                                         static_cast<uint16_t>(mGraphics->Width()),
                                         static_cast<uint16_t>(mGraphics->Height()), 0,
                                         XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask,
                                         values));
    if (error) {
        std::free(error);
        return false;
    }
    // Set only once the server has accepted the window, so a failed Open leaves Close nothing to
    // destroy.
    mWindowAlive = true;

    mGC = xcb_generate_id(mConn);
    xcb_create_gc(mConn, mGC, mWindow, 0, nullptr);

    // Strict embedders map only clients that say they want to be mapped.
    const xcb_atom_t xembedInfo = InternAtom(mConn, "_XEMBED_INFO");
    if (xembedInfo != XCB_ATOM_NONE) {
        const uint32_t info[] = {0, kXEmbedMapped};
        xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, mWindow, xembedInfo, xembedInfo, 32, 2,
                            info);
    }
    // Mapped after the property is set, so an embedder that reads it on mapping finds it.
    xcb_map_window(mConn, mWindow);

    // The server's limit is counted in units of four bytes: 65535 units are 262140 bytes, which
    // leaves 262116 for pixels after the header.
    const size_t maxRequest = static_cast<size_t>(xcb_get_maximum_request_length(mConn)) * 4;
    mMaxPutBytes = maxRequest > kPutImageHeaderBytes ? maxRequest - kPutImageHeaderBytes : 0;
    Flush();
    return Alive();
}

void IGraphicsX11Window::Close() {
    // Cleared first, even without a connection, because a handler further up the stack tests it to
    // learn that the view was closed. Calling Close again is harmless, since mConn is null by
    // then.
    mGraphics = nullptr;
    if (!mConn)
        return;
    // The window is gone from the host's parent by the time the host's call returns.
    if (mWindowAlive && !xcb_connection_has_error(mConn)) {
        xcb_destroy_window(mConn, mWindow);
        // Asking for the input focus serves only as a round trip: its reply comes after the server
        // has handled the destroy request.
        std::free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
    }
    mWindowAlive = false;
    // Ends the descriptor too, so the run loop must have stopped watching it by now.
    xcb_disconnect(mConn);
    mConn = nullptr;
}

int IGraphicsX11Window::FileDescriptor() const {
    return mConn ? xcb_get_file_descriptor(mConn) : -1;
}

bool IGraphicsX11Window::Alive() const {
    return mConn && mWindowAlive && !xcb_connection_has_error(mConn);
}

void IGraphicsX11Window::Flush() {
    if (mConn)
        xcb_flush(mConn);
}

bool IGraphicsX11Window::OnTimer() {
    if (!ProcessEvents())
        return false;
    // The view was closed during the events. That is not a lost window, so the result is true and
    // the caller has nothing left to close.
    if (!mGraphics)
        return true;
    IRECT area;
    if (mGraphics->IsDirty(&area)) {
        const X11Rect r =
            X11RectFromView(RedrawRequestRect(area, mGraphics->Height()), mGraphics->Height());
        // The 1 asks for Expose events on the area, and with no background nothing is painted yet.
        // Coordinates are clamped to the protocol's 16-bit fields. Width and height stay at least
        // 1, because 0 would mean up to the window's edge.
        xcb_clear_area(mConn, 1, mWindow, static_cast<int16_t>(std::clamp(r.x, -32768, 32767)),
                       static_cast<int16_t>(std::clamp(r.y, -32768, 32767)),
                       static_cast<uint16_t>(std::clamp(r.w, 1, 65535)),
                       static_cast<uint16_t>(std::clamp(r.h, 1, 65535)));
    }
    Flush();
    return Alive();
}

bool IGraphicsX11Window::OnEvents() {
    if (!ProcessEvents())
        return false;
    // Requests queued while handling events, such as image pieces, stay in the client's buffer
    // until this sends them.
    Flush();
    return !mGraphics || Alive();
}

void IGraphicsX11Window::DrawNow() {
    if (!Alive())
        return;
    // The map must have reached the server, or the picture would land on an unmapped window.
    std::free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
    IRECT all(0, 0, mGraphics->Width(), mGraphics->Height());
    mGraphics->Draw(&all);
    Flush();
}

bool IGraphicsX11Window::ProcessEvents() {
    // Tested again for each event, because a handler may have closed the view and with it the
    // connection.
    while (mGraphics && Alive()) {
        // Polling never blocks, which matters because this runs on the host's run loop.
        std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(xcb_poll_for_event(mConn));
        if (!event)
            break;
        // The top bit only marks events sent by another client: 0x8C and 0x0C both come out as 12,
        // an Expose.
        switch (event->response_type & 0x7f) {
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event.get());
            if (e->window == mWindow)
                OnExpose(X11Rect{e->x, e->y, e->width, e->height});
            // The count says how many Expose events of the same series follow, so the joined area
            // is drawn once, at the last one.
            if (e->window == mWindow && e->count == 0 && mHaveExposed) {
                mHaveExposed = false;
                const int h = mGraphics->Height();
                // In an editor 100 high, a view rectangle at x 10, y 40, 30 wide and 40 high
                // becomes the area with left 10, top 20, right 40 and bottom 60.
                IRECT area = DrawRequestArea(
                    ViewRectFromX11(mExposed.x, mExposed.y, mExposed.w, mExposed.h, h), h);
                mGraphics->Draw(&area);
            }
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event.get());
            if (e->event == mWindow)
                OnButton(e, (event->response_type & 0x7f) == XCB_BUTTON_PRESS);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event.get());
            if (e->event == mWindow)
                OnMotion(e);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get());
            // Ends the loop and makes the result false, so the view gets closed; Close then skips
            // destroying a window that no longer exists.
            if (e->window == mWindow)
                mWindowAlive = false;
            break;
        }
        default:
            break;
        }
    }
    // Closed from within a handler (the host removed the view): nothing is left to report.
    return !mGraphics || Alive();
}

void IGraphicsX11Window::OnExpose(const X11Rect& r) {
    if (!mHaveExposed) {
        mExposed = r;
        mHaveExposed = true;
        return;
    }
    // Keeps the smallest rectangle around both: 10 by 10 at (0, 0) joined with 10 by 10 at (20, 5)
    // gives 30 by 15 at (0, 0), including the gap between them.
    const int l = std::min(mExposed.x, r.x), t = std::min(mExposed.y, r.y);
    const int rr = std::max(mExposed.x + mExposed.w, r.x + r.w);
    const int b = std::max(mExposed.y + mExposed.h, r.y + r.h);
    mExposed = X11Rect{l, t, rr - l, b - t};
}

void IGraphicsX11Window::EditorPosition(int x11X, int x11Y, int* x, int* y) const {
    double xv = 0.0, yv = 0.0;
    ViewPointFromX11(x11X, x11Y, mGraphics->Height(), &xv, &yv);
    // The fixed offsets apply here: view point (50, 30) in an editor 100 high is editor pixel (48,
    // 67).
    MousePositionInEditor(xv, yv, mGraphics->Height(), x, y);
}

int IGraphicsX11Window::ClickCount(const xcb_button_press_event_t* e) {
    // Compared with the previous press, not the first of the series: presses at 0, 300 and 600 ms
    // in one place count 1, 2 and 3.
    const bool again = mClickCount > 0 && e->detail == mLastPressButton &&
                       e->time - mLastPressTime <= kDoubleClickMs &&
                       std::abs(e->event_x - mLastPressX) <= kDoubleClickDistance &&
                       std::abs(e->event_y - mLastPressY) <= kDoubleClickDistance;
    mClickCount = again ? mClickCount + 1 : 1;
    mLastPressTime = e->time;
    mLastPressButton = e->detail;
    mLastPressX = e->event_x;
    mLastPressY = e->event_y;
    return mClickCount;
}

void IGraphicsX11Window::OnButton(const xcb_button_press_event_t* e, bool press) {
    enum { kLeft = 1, kRight = 3, kWheelUp = 4, kWheelDown = 5 };
    // X11 delivers wheel notches as buttons 4 and 5. Other buttons, the middle one included, are
    // dropped before they can affect the click count.
    if (e->detail != kLeft && e->detail != kRight && e->detail != kWheelUp &&
        e->detail != kWheelDown)
        return;
    int x = 0, y = 0;
    EditorPosition(e->event_x, e->event_y, &x, &y);
    if (e->detail == kWheelUp || e->detail == kWheelDown) {
        // Each notch comes as a press and a release; the press is the turn.
        if (press) {
            IMouseModifiers mod = Modifiers(e->state, true);
            mGraphics->OnMouseWheel(x, y, &mod, e->detail == kWheelUp ? 1 : -1);
        }
        return;
    }
    IMouseModifiers mod = Modifiers(e->state, e->detail == kLeft);
    if (!press) {
        mGraphics->OnMouseUp(x, y, &mod);
        return;
    }
    // Right presses are counted too, so one between two left presses breaks the double click.
    const int clicks = ClickCount(e);
    // A third quick left press has count 3 and is again reported as a double click, not as a plain
    // press.
    if (e->detail == kLeft && clicks >= 2)
        mGraphics->OnMouseDoubleClick(x, y, &mod);
    else
        mGraphics->OnMouseDown(x, y, &mod);
}

void IGraphicsX11Window::OnMotion(const xcb_motion_notify_event_t* e) {
    // With both buttons held the drag counts as left. Motion also arrives while other buttons are
    // held, and that is ignored.
    const bool left = (e->state & XCB_BUTTON_MASK_1) != 0;
    if (!left && !(e->state & XCB_BUTTON_MASK_3))
        return;
    int x = 0, y = 0;
    EditorPosition(e->event_x, e->event_y, &x, &y);
    IMouseModifiers mod = Modifiers(e->state, left);
    mGraphics->OnMouseDrag(x, y, &mod);
}

bool IGraphicsX11Window::Present(const IRECT& area) {
    if (!mGraphics || !Alive() || !mFormat.Supported())
        return false;
    const LICE_IBitmap* back = mGraphics->GetBackBuffer();
    if (!back)
        return false;
    // The back buffer and the editor can differ in size, so the area is cut to what both cover and
    // no pixel outside the bitmap is read.
    const int w = std::min(mGraphics->Width(), back->getWidth());
    const int h = std::min(mGraphics->Height(), back->getHeight());
    const IRECT r(std::max(area.L, 0), std::max(area.T, 0), std::min(area.R, w),
                  std::min(area.B, h));
    // One request may not exceed the server's limit, so a large area goes out in several pieces.
    for (const IRECT& piece : SplitForPutImage(r, mFormat, mMaxPutBytes)) {
        const size_t bytes = mFormat.RowBytes(piece.W()) * static_cast<size_t>(piece.H());
        // The buffer only grows and is reused by later pieces and calls, which avoids an
        // allocation for each repaint.
        if (mImage.size() < bytes)
            mImage.resize(bytes);
        ConvertArgbToX11(*back, piece, mFormat, mImage.data());
        // By the time this returns, xcb has copied or sent the pixels, so the next piece can
        // overwrite the buffer. Flushing is left to the caller.
        xcb_put_image(mConn, XCB_IMAGE_FORMAT_Z_PIXMAP, mWindow, mGC,
                      static_cast<uint16_t>(piece.W()), static_cast<uint16_t>(piece.H()),
                      static_cast<int16_t>(piece.L), static_cast<int16_t>(piece.T), 0,
                      static_cast<uint8_t>(mFormat.depth), static_cast<uint32_t>(bytes),
                      mImage.data());
    }
    return true;
}
