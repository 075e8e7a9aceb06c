#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphicsTypes.h"

class IControl;
class IEditorDelegate;
class LICE_MemBitmap;
class LICE_SysBitmap;

// The editor surface: its controls in drawing order, the back buffer they draw into, the redraw
// cycle and the mouse dispatch. The platform layer derives from it, opens the window and
// presents the back buffer; a platform subclass closes its view in its own destructor.
//
// Threads in the comments: [main] is the host's main thread, which opens the view and runs its
// timer and mouse events; [any] is whichever thread changes a parameter, the audio thread
// during automation. The surface takes no lock of its own: the plug-in's mutex is held only
// where a comment says so, and the drawing side never takes it.
class IGraphics {
public:
    static constexpr int kDefaultFPS = 25;

    // An fps of 0 or less selects kDefaultFPS.
    IGraphics(IEditorDelegate* plug, int width, int height, int fps = 0);
    // Deletes the controls, last added first, then the draw bitmaps.
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // [main, no lock] Opens a view inside the platform parent (closing an open one first) and
    // returns it.
    virtual void* OpenEditorView(void* parent) = 0;
    virtual void CloseEditorView() = 0;
    // [main, no lock] Which opening of the view is open now, counted from 1, or 0 when none is:
    // a caller can tell the view it opened from a later one.
    virtual unsigned OpenViewNumber() const = 0;
    // [main, no lock, inside Draw] Shows the back buffer in the open view; false without one.
    virtual bool PresentBackBuffer(IRECT* area) = 0;
    // [main, during the plug-in's construction] Finds and decodes one image file; null when
    // there is none.
    virtual LICE_IBitmap* LoadPlatformBitmap(int bitmapId, const char* fileName) = 0;

    IEditorDelegate* GetPlug() const { return mPlug; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int FPS() const { return mFPS; }
    void SetBundleID(const char* id);
    const char* GetBundleID() const { return mBundleID.c_str(); }

    // The surface owns the control from this call on, also when the call throws.
    int AddControl(IControl* control);
    // A plain-copy bitmap control of the image at (0, 0), inserted under every other control.
    void InsertBackgroundImage(int bitmapId, const char* fileName);
    int NControls() const { return static_cast<int>(mControls.size()); }
    IControl* GetControl(int idx) const;

    // [any, the plug-in's mutex held] Sends a parameter value to every control bound to the
    // parameter; a plain value is normalized first. Allocates nothing.
    void PushParamValue(int paramIdx, bool normalized, double value);
    // [main, during construction, the plug-in's mutex held] Creates the back buffer and the
    // scratch bitmap.
    void PrepDraw();

    // [main, no lock] The timer tick: unites the dirty controls' rectangles into area (which the
    // caller passes all zero) and returns true; with nothing dirty, every second consecutive tick
    // gives each control its idle call.
    bool IsDirty(IRECT* area);
    // [main, no lock] Draws the controls that meet area united with the rectangles of the dirty
    // controls, marks every control clean and presents what it drew.
    void Draw(IRECT* area);
    int GetIdleCounter() const { return mIdleTicks; }
    const IRECT& GetDrawRect() const { return mDrawRECT; }
    LICE_IBitmap* GetBackBuffer() const;
    LICE_IBitmap* GetScratchBitmap() const;

    // [main, no lock] Mouse positions in editor pixels, origin top left. A press, release or
    // drag may reach the plug-in's edit gestures, which take its mutex.
    void OnMouseDown(int x, int y, IMouseModifiers* mod);
    void OnMouseUp(int x, int y, IMouseModifiers* mod);
    void OnMouseDrag(int x, int y, IMouseModifiers* mod);
    void OnMouseDoubleClick(int x, int y, IMouseModifiers* mod);
    // d: the wheel movement already truncated toward zero.
    void OnMouseWheel(int x, int y, IMouseModifiers* mod, int d);
    // Offers a key to the captured control, or the one under (x, y); true when it was used.
    bool OnKeyDown(int x, int y, int key);
    // The topmost control that takes the mouse at (x, y), or -1.
    int GetMouseControlIdx(int x, int y) const;
    int GetMouseCapture() const { return mMouseCapture; }
    int GetCapturedX() const { return mMouseX; }
    int GetCapturedY() const { return mMouseY; }
    void ReleaseMouseCapture();

    IBitmapStrip LoadBitmap(int bitmapId, const char* fileName, int nFrames = 1,
                            bool framesHorizontal = false);
    bool BlitBitmap(IBitmapStrip* bitmap, IRECT* dest, int srcX, int srcY,
                    const IChannelBlend* blend);
    bool BlitBitmapFrame(IBitmapStrip* bitmap, IRECT* dest, int frame, const IChannelBlend* blend);
    bool DrawText(IText* style, const char* text, IRECT* rect);

private:
    IEditorDelegate* mPlug;
    int mWidth, mHeight, mFPS;
    std::string mBundleID;
    std::vector<std::unique_ptr<IControl>> mControls;
    IRECT mDrawRECT;
    std::unique_ptr<LICE_SysBitmap> mDrawBitmap;
    std::unique_ptr<LICE_MemBitmap> mTmpBitmap;
    int mIdleTicks = 0;
    int mMouseCapture = -1;
    int mMouseX = 0, mMouseY = 0;
    // The captured control's press told the host that an edit begins.
    bool mCaptureBeganEdit = false;
};
