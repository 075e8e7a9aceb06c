#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

namespace testhost {

// Pixels read back from a window: 0xRRGGBB per pixel, rows from the top.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    bool operator==(const RgbImage& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

// The host's side of the X server: top-level windows to embed editors in, real input through
// XTest, and the pixels a window shows.
class TestDisplay {
public:
    // Connects to $DISPLAY; Ok() tells whether that worked.
    TestDisplay();
    ~TestDisplay();
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool Ok() const { return mDisplay != nullptr; }
    Display* Raw() const { return mDisplay; }

    // A mapped top-level window at (x, y) of the root window, as a host's editor window.
    unsigned long CreateParent(int width, int height, int x = 0, int y = 0);
    void DestroyWindow(unsigned long window);
    std::vector<unsigned long> Children(unsigned long window);
    bool Exists(unsigned long window);
    // Size and position in the root window; false for a window that is gone.
    bool Geometry(unsigned long window, int* x, int* y, int* w, int* h);
    bool Viewable(unsigned long window);
    // The window's _XEMBED_INFO (version, flags); false without one.
    bool XEmbedInfo(unsigned long window, unsigned long* version, unsigned long* flags);
    RgbImage Read(unsigned long window);

    // Pointer input at a position inside window (window coordinates).
    void MoveTo(unsigned long window, int x, int y);
    void Press(int button);
    void Release(int button);
    void Click(unsigned long window, int x, int y, int button = 1);
    // Holds down or lets go of a modifier key (an X keysym such as XK_Shift_L).
    void Key(unsigned long keysym, bool down);
    // Maps an override-redirect window at the root's (x, y) and destroys it again, as a tooltip
    // or a menu passing over the windows below does: they get an Expose for the area.
    void FlashWindow(int x, int y, int width, int height);

    unsigned long Focus();
    void Sync();

private:
    Display* mDisplay = nullptr;
};

} // namespace testhost
