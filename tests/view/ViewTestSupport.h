#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RecordingComponentHandler.h"
#include "TestHost.h"
#include "ViewDisplay.h"
#include "ViewRunLoop.h"
#include "ViewXvfb.h"
#include "framework/graphics/ResourceLookup.h"
#include "pluginterfaces/gui/iplugview.h"

class LICE_IBitmap;

namespace view_test {

using Handler = testhost::RecordingComponentHandler;

constexpr int kEditorW = 454;
constexpr int kEditorH = 286;
// The knob's frame in editor pixels.
constexpr int kKnobL = 191, kKnobT = 167, kKnobSize = 72;
// X11 window pixel (x, y) reaches the editor as (x - 2, y - 3).
constexpr int kMouseDX = 2, kMouseDY = 3;

inline int KnobCenterX11X() {
    return kKnobL + kKnobSize / 2 + kMouseDX;
}
inline int KnobCenterX11Y() {
    return kKnobT + kKnobSize / 2 + kMouseDY;
}

// The built bundle's images, for an instance of the plug-in's code made in this process.
class BundleImages : public IResourceLookup {
public:
    std::string FindResourcePath(const std::string& bundleId, const std::string& baseName,
                                 const std::string& type) const override;
};

// What the plug-in's own back buffer holds after a full drawing pass at a Gain value: an
// instance of the same code in this process, on the bundle's images.
testhost::RgbImage ReferencePicture(double gainNormalized);
// The red, green and blue of a back buffer.
testhost::RgbImage PictureOf(const LICE_IBitmap& back);
bool SameInRect(const testhost::RgbImage& a, const testhost::RgbImage& b, int l, int t, int r,
                int bottom);

// One editor as a host opens it: an instance, its view, a top-level window as the parent, and
// a frame with a run loop that the test drives.
struct Editor {
    Steinberg::IPtr<Steinberg::IPlugView> view;
    testhost::TestRunLoop loop;
    testhost::TestPlugFrame frame;
    Handler handler;
    unsigned long parent = 0;
    // Last, so it is terminated after the view is closed and before the handler it holds goes.
    testhost::ScopedInstance inst;

    explicit Editor(bool withRunLoop = true) : frame(withRunLoop ? &loop : nullptr) {}
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
};

// Starts the shared X server (a test without Xvfb installed is skipped) and loads the bundle.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new initialised instance with a view attached to a new parent window at the root's
    // (x, y); the view is not attached when attach is false.
    std::unique_ptr<Editor> OpenEditor(bool withRunLoop = true, bool attach = true, int x = 0,
                                       int y = 0);
    bool Attach(Editor& e);
    // The plug-in's child window in the editor's parent, or 0.
    unsigned long Child(const Editor& e);
    // Runs the editor's loop until its window shows want, or the timeout.
    bool ShowsPicture(Editor& e, const testhost::RgbImage& want, int timeoutMs = 3000);
    // Runs the loop until the server has delivered everything it was sent.
    void Settle(Editor& e, int ticks = 3);

    std::unique_ptr<testhost::TestDisplay> display;
    std::unique_ptr<testhost::Module> module;
};

} // namespace view_test
