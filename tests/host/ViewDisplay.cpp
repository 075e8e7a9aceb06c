/*
 * Plays the user and the observer for windows on an X11 display: it creates parent windows,
 * injects pointer and key input through XTest, and reads back geometry, properties and pixels.
 * Everything goes through the one connection in mDisplay. Methods that change something end in
 * XSync, so the server has handled the request by the time they return. X errors are swallowed, so
 * queries about a vanished window report it through their return values.
 */
#include "ViewDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testhost {

namespace {

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. The test for a zero mask
// ends the loop, which would otherwise never find a set bit.
int ShiftOf(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1ul)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

} // namespace

TestDisplay::TestDisplay() {
    // A null name selects the display given by the DISPLAY environment variable. The error handler
    // set below applies to the whole process, including connections opened elsewhere in it.
    mDisplay = XOpenDisplay(nullptr);
    // A window that a test destroys on purpose must not end the test process.
    XSetErrorHandler(IgnoreErrors);
}

TestDisplay::~TestDisplay() {
    if (mDisplay)
        XCloseDisplay(mDisplay);
}

unsigned long TestDisplay::CreateParent(int width, int height, int x, int y) {
    const int screen = DefaultScreen(mDisplay);
    Window w = XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), x, y,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   BlackPixel(mDisplay, screen), 0x202020);
    XMapWindow(mDisplay, w);
    XSync(mDisplay, False);
    return w;
}

void TestDisplay::DestroyWindow(unsigned long window) {
    XDestroyWindow(mDisplay, window);
    XSync(mDisplay, False);
}

std::vector<unsigned long> TestDisplay::Children(unsigned long window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    std::vector<unsigned long> out;
    if (XQueryTree(mDisplay, window, &root, &parent, &children, &n)) {
        // The children come in stacking order, bottom first. For a window without any, the pointer
        // is null and n is 0, which gives an empty list.
        out.assign(children, children + n);
        if (children)
            XFree(children);
    }
    return out;
}

bool TestDisplay::Exists(unsigned long window) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(mDisplay, window, &attrs) != 0;
}

bool TestDisplay::Geometry(unsigned long window, int* x, int* y, int* w, int* h) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(mDisplay, window, &attrs))
        return false;
    Window child = 0;
    // attrs.x and attrs.y are relative to the parent, so the window's own origin is translated to
    // the root instead. A window at (10, 20) inside a borderless parent at (100, 50) on the root
    // reports (110, 70).
    XTranslateCoordinates(mDisplay, window, attrs.root, 0, 0, x, y, &child);
    *w = attrs.width;
    *h = attrs.height;
    return true;
}

bool TestDisplay::Viewable(unsigned long window) {
    XWindowAttributes attrs;
    // IsViewable also needs every ancestor to be mapped; a mapped window inside an unmapped parent
    // answers false.
    return XGetWindowAttributes(mDisplay, window, &attrs) && attrs.map_state == IsViewable;
}

bool TestDisplay::XEmbedInfo(unsigned long window, unsigned long* version, unsigned long* flags) {
    const Atom atom = XInternAtom(mDisplay, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // The length of 2 counts 32-bit units, enough for the version and the flags.
    if (XGetWindowProperty(mDisplay, window, atom, 0, 2, False, atom, &type, &format, &n, &after,
                           &data) != Success ||
        !data)
        return false;
    const bool ok = type == atom && format == 32 && n == 2;
    if (ok) {
        // Xlib returns format 32 items as an array of long, even where long has 64 bits, so the
        // data must not be read as uint32_t.
        const auto* words = reinterpret_cast<const unsigned long*>(data);
        *version = words[0];
        *flags = words[1];
    }
    XFree(data);
    return ok;
}

RgbImage TestDisplay::Read(unsigned long window) {
    RgbImage out;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(mDisplay, window, &attrs))
        return out;
    // XGetImage fails for a window that is not viewable or lies partly off the screen; the result
    // is then an empty image with no pixels.
    XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    out.width = attrs.width;
    out.height = attrs.height;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask),
              bs = ShiftOf(image->blue_mask);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Each channel is masked and shifted down, then packed as 0xRRGGBB, row by row. With a
            // red mask of 0xff0000 the shift is 16, so pixel 0x204060 yields red 0x20. Values are
            // not rescaled, so this layout relies on eight-bit masks.
            const unsigned long p = XGetPixel(image, x, y);
            const uint32_t r = static_cast<uint32_t>((p & image->red_mask) >> rs);
            const uint32_t g = static_cast<uint32_t>((p & image->green_mask) >> gs);
            const uint32_t b = static_cast<uint32_t>((p & image->blue_mask) >> bs);
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                       static_cast<size_t>(x)] = (r << 16) | (g << 8) | b;
        }
    XDestroyImage(image);
    return out;
}

void TestDisplay::MoveTo(unsigned long window, int x, int y) {
    int rx = 0, ry = 0, w = 0, h = 0;
    Geometry(window, &rx, &ry, &w, &h);
    // XTest takes root coordinates, hence the window's root position is added to the offset within
    // it.
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rx + x, ry + y, CurrentTime);
    XSync(mDisplay, False);
}

void TestDisplay::Press(int button) {
    // The button stays down until Release, so MoveTo calls in between make a drag.
    XTestFakeButtonEvent(mDisplay, static_cast<unsigned>(button), True, CurrentTime);
    XSync(mDisplay, False);
}

void TestDisplay::Release(int button) {
    XTestFakeButtonEvent(mDisplay, static_cast<unsigned>(button), False, CurrentTime);
    XSync(mDisplay, False);
}

void TestDisplay::Click(unsigned long window, int x, int y, int button) {
    // The server delivers a button press according to where the pointer is, so the move has to
    // come first.
    MoveTo(window, x, y);
    Press(button);
    Release(button);
}

void TestDisplay::Key(unsigned long keysym, bool down) {
    // XTest wants a physical key, not a symbol. No modifier is added: for a shifted symbol the
    // caller has to hold Shift through a call of its own.
    const KeyCode code = XKeysymToKeycode(mDisplay, keysym);
    XTestFakeKeyEvent(mDisplay, code, down ? True : False, CurrentTime);
    XSync(mDisplay, False);
}

void TestDisplay::FlashWindow(int x, int y, int width, int height) {
    const int screen = DefaultScreen(mDisplay);
    XSetWindowAttributes attrs{};
    // Override-redirect keeps a window manager from placing or decorating the window, so it
    // appears at exactly x, y.
    attrs.override_redirect = True;
    attrs.background_pixel = 0xff00ff;
    const Window w =
        XCreateWindow(mDisplay, RootWindow(mDisplay, screen), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(mDisplay, w);
    XSync(mDisplay, False);
    // Destroying the window uncovers what lay beneath it, which can make the server send Expose
    // events to the windows there.
    XDestroyWindow(mDisplay, w);
    XSync(mDisplay, False);
}

unsigned long TestDisplay::Focus() {
    Window focus = 0;
    int revert = 0;
    // The answer may also be None (0) or PointerRoot (1), which are not window ids.
    XGetInputFocus(mDisplay, &focus, &revert);
    return focus;
}

void TestDisplay::Sync() {
    // False keeps events already queued on this connection instead of discarding them.
    XSync(mDisplay, False);
}

} // namespace testhost
