/*
 * Builds the expected pictures and the live editors that the view tests compare. OpenEditor
 * creates an instance, its view and a parent window, Attach embeds the view, and ShowsPicture
 * polls the resulting child window until it equals a given image, such as one from
 * ReferencePicture. The fixture's display and module are shared by these steps, so SetUp must have
 * succeeded before an editor is opened.
 */
#include "ViewTestSupport.h"

#include <cstdint>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/LICE.h"
#include "framework/graphics/ResourceLookup.h"
#include "plugin/Sorvel.h"

using namespace Steinberg;

namespace view_test {

// The bundle ID is ignored and the file is not checked for existence. Base name "knob" with type
// "png" gives Contents/Resources/knob.png inside the bundle.
std::string BundleImages::FindResourcePath(const std::string&, const std::string& baseName,
                                           const std::string& type) const {
    return testhost::BundlePath() + "/Contents/Resources/" + baseName + "." + type;
}

testhost::RgbImage ReferencePicture(double gainNormalized) {
    // Static, so the pointer handed to SetResourceLookup stays valid for as long as it is
    // installed.
    static const BundleImages lookup;
    SetResourceLookup(&lookup);
    auto* plug = new Sorvel();
    plug->GetParam(0)->SetFromNormalized(gainNormalized);
    IGraphics* gui = plug->GetGUI();
    gui->PushParamValue(0, true, gainNormalized);
    IRECT all(0, 0, gui->Width(), gui->Height());
    gui->Draw(&all);

    // The pixels are copied out here because the back buffer belongs to the instance released
    // next.
    testhost::RgbImage out = PictureOf(*gui->GetBackBuffer());
    plug->release();
    SetResourceLookup(nullptr);
    return out;
}

// Rows are stepped by the row span, which may exceed the width, at four bytes per pixel. Byte 0 is
// skipped and bytes 1 to 3 are red, green and blue, so 0x12, 0x34, 0x56 become 0x123456.
testhost::RgbImage PictureOf(const LICE_IBitmap& back) {
    testhost::RgbImage out;
    out.width = back.getWidth();
    out.height = back.getHeight();
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* p = back.getBits() + static_cast<size_t>(y) * back.getRowSpan() * 4;
        for (int x = 0; x < out.width; ++x, p += 4)
            out.pixels.push_back((uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    }
    return out;
}

// The right and bottom edges are exclusive, so an empty rectangle matches whenever the sizes
// agree. The rectangle is not clipped to the images.
bool SameInRect(const testhost::RgbImage& a, const testhost::RgbImage& b, int l, int t, int r,
                int bottom) {
    if (a.width != b.width || a.height != b.height)
        return false;
    for (int y = t; y < bottom; ++y)
        for (int x = l; x < r; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

// The view is the first member and would otherwise be released last, after the instance, handler,
// frame and loop it works with, so it is closed and dropped here while they still exist.
Editor::~Editor() {
    if (view) {
        view->removed();
        view->setFrame(nullptr);
    }
    view = nullptr;
}

// A skip or failed assertion returns from this function only, so an overriding SetUp has to check
// for both before it goes on.
void ViewTest::SetUp() {
    if (!testhost::XvfbServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed";
    std::string why;
    ASSERT_NE(testhost::SharedXvfb(&why), nullptr) << why;
    display = std::make_unique<testhost::TestDisplay>();
    ASSERT_TRUE(display->Ok());
    module = std::make_unique<testhost::Module>();
}

void ViewTest::TearDown() {
    module.reset();
    display.reset();
}

// On failure the result is null, and the Editor destructor closes whatever was already made. With
// attach false the frame is not set either; a later Attach does both.
std::unique_ptr<Editor> ViewTest::OpenEditor(bool withRunLoop, bool attach, int x, int y) {
    auto e = std::make_unique<Editor>(withRunLoop);
    e->inst = testhost::ScopedInstance(testhost::CreateInitializedInstance(*module));
    if (!e->inst)
        return nullptr;
    e->inst.controller->setComponentHandler(&e->handler);
    e->view = owned(e->inst.controller->createView(Vst::ViewType::kEditor));
    if (!e->view)
        return nullptr;
    e->parent = display->CreateParent(kEditorW + 100, kEditorH + 100, x, y);
    if (attach && !Attach(*e))
        return nullptr;
    return e;
}

// The frame is set first so that the view can already reach the run loop while it attaches.
bool ViewTest::Attach(Editor& e) {
    e.view->setFrame(&e.frame);
    return e.view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(e.parent)),
                            kPlatformTypeX11EmbedWindowID) == kResultOk;
}

unsigned long ViewTest::Child(const Editor& e) {
    display->Sync();
    const auto children = display->Children(e.parent);
    return children.size() == 1 ? children.front() : 0;
}

// The child is looked up once and reread at each poll. The whole image is compared, so want must
// have the child window's size.
bool ViewTest::ShowsPicture(Editor& e, const testhost::RgbImage& want, int timeoutMs) {
    const unsigned long child = Child(e);
    if (!child)
        return false;
    return e.loop.RunUntil([&] { return display->Read(child) == want; }, timeoutMs);
}

void ViewTest::Settle(Editor& e, int ticks) {
    display->Sync();
    e.loop.Run(ticks);
}

} // namespace view_test
