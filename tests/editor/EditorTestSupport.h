#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PngFile.h"
#include "editor/ControlBuilders.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/LICE.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/plug/IPlugBase.h"
#include "framework/view/x11/IGraphicsX11.h"
#include "plugin/ProductIdentity.h"

namespace editor_test {

using Argb = std::array<int, 4>;

struct HostCall {
    enum Kind { kBegin, kPerform, kEnd, kMenu };
    Kind kind;
    int idx;
    double value;
    int x, y;
};

// A plug-in with the Gain parameter of the real one, recording what it tells the host. Like the
// real plug-in, every parameter change is pushed back to the editor.
class FakePlug : public IPlugBase {
public:
    explicit FakePlug(int nParams = 1)
        : IPlugBase(nParams, "1-1-0 2-2-0", 1, "TV Sorvel", "", "Tessivane", 0x00020501, 0x6161366B,
                    0x5473566E, 0, false, false, false, kAPIVST3) {
        GetParam(0)->InitContinuous("Gain", "dB", "", 0.0, -12.0, 12.0, 0.1, 1.0);
        GetParam(0)->SetMappingExponent(1.0);
    }

    void InformHostOfParamChange(int idx, double v) override {
        calls.push_back({HostCall::kPerform, idx, v, 0, 0});
    }
    void BeginInformHostOfParamChange(int idx) override {
        calls.push_back({HostCall::kBegin, idx, 0.0, 0, 0});
    }
    void EndInformHostOfParamChange(int idx) override {
        calls.push_back({HostCall::kEnd, idx, 0.0, 0, 0});
    }
    void PopupHostContextMenu(int idx, int x, int y) override {
        calls.push_back({HostCall::kMenu, idx, 0.0, x, y});
    }
    void ApplyParameterChange(int idx) override {
        if (pushToEditor)
            PushParamToEditor(this, idx);
    }

    std::vector<HostCall::Kind> Kinds() const {
        std::vector<HostCall::Kind> k;
        for (const auto& c : calls)
            k.push_back(c.kind);
        return k;
    }

    std::vector<HostCall> calls;
    bool pushToEditor = true;
};

// Records every presentation instead of showing it.
class TestGraphics : public IGraphicsX11 {
public:
    using IGraphicsX11::IGraphicsX11;
    bool PresentBackBuffer(IRECT* area) override {
        ++presents;
        lastPresented = *area;
        return true;
    }
    int presents = 0;
    IRECT lastPresented;
};

// A control that counts what the redraw cycle does to it.
class CountingControl : public IControl {
public:
    CountingControl(IPlugBase* plug, const IRECT& rect, int paramIdx = -1,
                    std::vector<int>* deleted = nullptr, int id = 0)
        : IControl(plug, rect, paramIdx), mDeleted(deleted), mId(id) {}
    ~CountingControl() override {
        if (mDeleted)
            mDeleted->push_back(mId);
    }
    bool Draw(IGraphics*) override {
        ++draws;
        return true;
    }
    void OnIdle() override { ++idles; }
    int draws = 0, idles = 0;

private:
    std::vector<int>* mDeleted;
    int mId;
};

// Test images. Their pixels are functions of position, so a test can compose the expected back
// buffer from the same functions.
constexpr int kEditorW = 454, kEditorH = 286;
constexpr int kKnobW = 64, kKnobFrameH = 30, kKnobFrames = 180;
constexpr int kKnobX = 191, kKnobY = 167;
constexpr int kToggleW = 30, kToggleFrameH = 20;
constexpr int kMeterW = 10, kMeterFrameH = 8, kMeterFrames = 61;
constexpr int kToggleId = 201, kMeterId = 202;
// The overlay is clear in a band across the editor, so caption text there stays visible, and
// over the knob's middle, so the frame number can be read through it.
constexpr int kClearBandTop = 205, kClearBandBottom = 232;

inline Argb BackgroundPixel(int x, int y) {
    return {255, x & 255, y & 255, (x + y) & 255};
}

// Frame k (from 1) at local (x, y); an opaque block in the middle carries k in its red byte.
inline Argb FramedPixel(int k, int x, int y, int w, int h) {
    if (x >= w / 2 - 2 && x < w / 2 + 2 && y >= h / 2 - 2 && y < h / 2 + 2)
        return {255, k, 0, 0};
    return {(x * 13 + y * 7 + k * 3) & 255, (x * 4) & 255, (y * 8) & 255, k & 255};
}

inline Argb KnobPixel(int k, int x, int y) {
    return FramedPixel(k, x, y, kKnobW, kKnobFrameH);
}

inline Argb ShadowPixel(int x, int y) {
    const int kx = x - kKnobX - kKnobW / 2, ky = y - kKnobY - kKnobFrameH / 2;
    if ((y >= kClearBandTop && y < kClearBandBottom) || (kx >= -2 && kx < 2 && ky >= -2 && ky < 2))
        return {0, 0, 0, 0};
    return {(x * 5 + y * 3) & 255, (x * 2) & 255, 10, y & 255};
}

// ARGB rows of an image whose frames are stacked.
inline bool WriteArgbPng(const std::string& path, int w, int h, Argb (*pixel)(int, int, int),
                         int frameH) {
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Argb p = pixel(y / frameH + 1, x, y % frameH);
            for (size_t c = 0; c < 4; ++c)
                argb[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(p[c]);
        }
    return pngfile::Write(path, {w, h, pngfile::Layout::kArgb, argb.data()});
}

// Resolves every resource name in one folder, for any non-empty bundle identifier.
class FolderLookup : public IResourceLookup {
public:
    explicit FolderLookup(std::string dir) : mDir(std::move(dir)) {}
    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override {
        const std::string path = mDir + "/" + baseName + "." + type;
        struct stat st {};
        return !bundleId.empty() && stat(path.c_str(), &st) == 0 ? path : std::string();
    }

private:
    std::string mDir;
};

// Writes the test images once per process and points the bitmap loader at them.
inline void InstallTestImages() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sorvel-editor-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        const bool ok =
            WriteArgbPng(
                pattern + "/background.png", kEditorW, kEditorH,
                [](int, int x, int y) { return BackgroundPixel(x, y); }, kEditorH) &&
            WriteArgbPng(
                pattern + "/knob-gain.png", kKnobW, kKnobFrameH * kKnobFrames,
                [](int k, int x, int y) { return KnobPixel(k, x, y); }, kKnobFrameH) &&
            WriteArgbPng(
                pattern + "/shadows.png", kEditorW, kEditorH,
                [](int, int x, int y) { return ShadowPixel(x, y); }, kEditorH) &&
            WriteArgbPng(
                pattern + "/toggle.png", kToggleW, kToggleFrameH * 2,
                [](int k, int x, int y) { return FramedPixel(k, x, y, kToggleW, kToggleFrameH); },
                kToggleFrameH) &&
            WriteArgbPng(
                pattern + "/meter.png", kMeterW, kMeterFrameH * kMeterFrames,
                [](int k, int x, int y) { return FramedPixel(k, x, y, kMeterW, kMeterFrameH); },
                kMeterFrameH);
        if (!ok)
            std::abort();
        return pattern;
    }();
    static const FolderLookup lookup(dir);
    SetResourceLookup(&lookup);
}

inline Argb PixelAt(const LICE_IBitmap* bm, int x, int y) {
    const uint8_t* p = bm->getBits() + (static_cast<size_t>(y) * bm->getRowSpan() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The editor's graphics as the plug-in constructor builds them, bound to plug, on the images
// the resource lookup in force finds.
inline TestGraphics* BuildEditor(FakePlug* plug) {
    auto* gfx = new TestGraphics(plug, kEditorW, kEditorH, 0);
    gfx->SetBundleID(sorvel::kBundleId);
    gfx->InsertBackgroundImage(101, "resources/img/background.png");
    IBitmapStrip knob = gfx->LoadBitmap(102, "resources/img/knob-gain.png", 180, false);
    AttachKnobWithValueCaption(plug, gfx, &knob, kKnobX, kKnobY, 0, "Gain", nullptr, 0);
    IBitmapStrip shadows = gfx->LoadBitmap(103, "resources/img/shadows.png", 1, false);
    auto* overlay = new IBitmapControl(plug, 0, 0, -1, &shadows, IChannelBlend::kBlendNone);
    overlay->SetIgnoreMouse(true);
    gfx->AddControl(overlay);
    plug->BindGraphics(gfx);
    return gfx;
}

// The editor as the plug-in constructor builds it, on a fake plug-in and the test images.
struct Layout {
    Layout() : plug(std::make_unique<FakePlug>()) {
        InstallTestImages();
        gfx = BuildEditor(plug.get());
    }

    IControl* Knob() const { return gfx->GetControl(1); }
    IControl* Caption() const { return gfx->GetControl(2); }

    // One timer tick; the area it asks to redraw, all zero when it asks for nothing.
    IRECT Tick() {
        IRECT area;
        gfx->IsDirty(&area);
        return area;
    }
    void Draw(IRECT area) { gfx->Draw(&area); }
    void DrawAll() { Draw(IRECT(0, 0, kEditorW, kEditorH)); }
    int KnobFrameShown() const {
        return PixelAt(gfx->GetBackBuffer(), kKnobX + kKnobW / 2, kKnobY + kKnobFrameH / 2)[1];
    }

    std::unique_ptr<FakePlug> plug;
    TestGraphics* gfx;
};

} // namespace editor_test
