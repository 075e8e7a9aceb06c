#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "ViewTestSupport.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/view/x11/IGraphicsX11.h"
#include "framework/view/x11/IGraphicsX11Window.h"
#include "plugin/Sorvel.h"

using namespace Steinberg;
using namespace view_test;

namespace {

// The editor of an instance made in this process, so the test can see its graphics object and
// its X connection.
class ViewWindow : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetResourceLookup(&images);
        plug = new Sorvel();
        gui = dynamic_cast<IGraphicsX11*>(plug->GetGUI());
        ASSERT_NE(gui, nullptr);
        view = owned(plug->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        parent = display->CreateParent(kEditorW, kEditorH);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        ASSERT_NE(gui->GetOpenView(), nullptr);
    }
    void TearDown() override {
        if (view)
            view->removed();
        view = nullptr;
        if (plug)
            plug->release();
        SetResourceLookup(nullptr);
        ViewTest::TearDown();
    }

    // Requests sent on the editor's connection since the last call (this one's own excluded).
    int RequestsSinceLast() {
        xcb_connection_t* conn = gui->GetOpenView()->Connection();
        const xcb_get_input_focus_cookie_t c = xcb_get_input_focus(conn);
        xcb_discard_reply(conn, c.sequence);
        const int n = static_cast<int>(c.sequence - lastSequence) - 1;
        lastSequence = c.sequence;
        return n;
    }

    testhost::RgbImage BackBuffer() { return PictureOf(*gui->GetBackBuffer()); }

    BundleImages images;
    Sorvel* plug = nullptr;
    IGraphicsX11* gui = nullptr;
    IPtr<IPlugView> view;
    testhost::TestRunLoop loop;
    testhost::TestPlugFrame frame{&loop};
    unsigned long parent = 0;
    unsigned lastSequence = 0;
};

TEST_F(ViewWindow, FirstDrawCoversTheWholeViewAndShowsTheBackBuffer) {
    const unsigned long child = display->Children(parent).at(0);
    ASSERT_TRUE(loop.RunUntil([&] { return gui->GetDrawRect() == IRECT(0, 0, 454, 286); }));
    EXPECT_TRUE(loop.RunUntil([&] { return display->Read(child) == BackBuffer(); }));
}

TEST_F(ViewWindow, IdleTicksCostNothingAndAKnobChangeOnePutPerPass) {
    auto clean = [&] {
        for (int i = 0; i < gui->NControls(); ++i)
            if (gui->GetControl(i)->IsDirty())
                return false;
        return true;
    };
    ASSERT_TRUE(loop.RunUntil(clean));
    loop.Run(2);
    RequestsSinceLast();
    loop.Run(10);
    EXPECT_EQ(RequestsSinceLast(), 0);

    // A value pushed to the knob alone: it is drawn at two passes, each one cleared area
    // (which the server answers with an Expose) and one image of exactly that area.
    gui->GetControl(1)->SetValueFromPlugin(0.8);
    ASSERT_TRUE(loop.RunUntil(clean));
    EXPECT_EQ(gui->GetDrawRect(), IRECT(191, 167, 264, 240));
    loop.Run(3);
    EXPECT_EQ(RequestsSinceLast(), 4);
    const unsigned long child = display->Children(parent).at(0);
    EXPECT_TRUE(loop.RunUntil([&] { return display->Read(child) == BackBuffer(); }));
}

// A host that stops the timer or the event handler from within one of its calls: the view that
// is being dispatched goes, and nothing touches it afterwards.
TEST_F(ViewWindow, RemovedFromWithinAMouseCallback) {
    class RemovingHandler : public Handler {
    public:
        IPlugView* toRemove = nullptr;
        tresult PLUGIN_API beginEdit(Vst::ParamID id) override {
            if (toRemove)
                toRemove->removed();
            return Handler::beginEdit(id);
        }
    } handler;
    handler.toRemove = view.get();
    plug->setComponentHandler(&handler);
    loop.Run(3);
    const unsigned long child = display->Children(parent).at(0);
    display->MoveTo(child, KnobCenterX11X(), KnobCenterX11Y());
    display->Press(1);
    display->MoveTo(child, KnobCenterX11X(), KnobCenterX11Y() - 20);
    display->Release(1);
    EXPECT_TRUE(loop.RunUntil([&] { return handler.Count(Handler::kBegin) == 1; }));
    EXPECT_EQ(gui->GetOpenView(), nullptr);
    EXPECT_EQ(loop.TimerCount(), 0u);
    loop.Run(2);
    plug->setComponentHandler(nullptr);
}

} // namespace
