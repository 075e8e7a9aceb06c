/*
 * Drives the editor view as a host would, with a test X display and run loop: create a view,
 * attach it to a parent window, let the loop run, then remove or release it. The tests look at the
 * parent's child windows, the timers and event handlers on the loop, and the drawn picture. The
 * views of one plug-in share its editor, so attaching a second view closes the first one's window.
 * A view also holds a reference on the plug-in, and closing has to work in several orders of
 * removing, releasing and destroying.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include "ViewTestSupport.h"

using namespace Steinberg;
using namespace view_test;

namespace {

using ViewLifecycle = ViewTest;

// The count includes the dot entries and the descriptor opendir itself uses. That surplus is the
// same on each call, so only the difference between two counts has a meaning.
int OpenFileCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// release returns the count that is left, so the pair reads the count without changing it. Someone
// must already hold a reference, or the release would destroy obj.
uint32 RefCount(FUnknown* obj) {
    obj->addRef();
    return obj->release();
}

// An X11 window is a number while attached takes a pointer, so the id travels as the pointer's
// value and is never an address to follow.
void* ParentArg(unsigned long window) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

// Nothing of the editor is left in its parent window or on the host's run loop.
void ExpectEditorGone(testhost::TestDisplay& display, const Editor& e) {
    EXPECT_EQ(e.loop.TimerCount(), 0u);
    EXPECT_EQ(e.loop.EventHandlerCount(), 0u);
    display.Sync();
    EXPECT_TRUE(display.Children(e.parent).empty());
}

TEST_F(ViewLifecycle, OnlyTheX11EmbedTypeOpensAWindow) {
    // Opened without attaching, so the registrations counted below could only come from the
    // attached call in this test.
    auto e = OpenEditor(true, false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    for (FIDString type : {kPlatformTypeHIView, kPlatformTypeNSView, kPlatformTypeHWND, "X11"})
        EXPECT_EQ(e->view->isPlatformTypeSupported(type), kResultFalse) << type;

    e->view->setFrame(&e->frame);
    // An unsupported type is still answered with kResultOk; the refusal shows only in the missing
    // window and the untouched run loop.
    EXPECT_EQ(e->view->attached(ParentArg(e->parent), kPlatformTypeHIView), kResultOk);
    display->Sync();
    EXPECT_TRUE(display->Children(e->parent).empty());
    EXPECT_EQ(e->loop.Registrations(), 0);
    EXPECT_EQ(e->view->removed(), kResultOk);
}

TEST_F(ViewLifecycle, SizeIsTheEditorsWhateverTheHostSays) {
    auto e = OpenEditor(true, false);
    ASSERT_TRUE(e);
    // The start values differ from the expected ones, so getSize has to fill in all four edges.
    ViewRect r(1, 2, 3, 4);
    ASSERT_EQ(e->view->getSize(&r), kResultOk);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, kEditorW);
    EXPECT_EQ(r.bottom, kEditorH);
    EXPECT_EQ(e->view->getSize(nullptr), kInvalidArgument);

    EXPECT_EQ(e->view->onSize(nullptr), kResultOk);
    ViewRect other(0, 0, 100, 50);
    EXPECT_EQ(e->view->onSize(&other), kResultOk);
    ASSERT_EQ(e->view->getSize(&r), kResultOk);
    EXPECT_EQ(r.getWidth(), kEditorW);
    EXPECT_EQ(r.getHeight(), kEditorH);
    EXPECT_EQ(e->view->canResize(), kResultFalse);
    EXPECT_EQ(e->frame.resizeRequests, 0);
}

TEST_F(ViewLifecycle, CreateViewGivesANewViewForEditorOnly) {
    testhost::ScopedInstance inst(testhost::CreateInitializedInstance(*module));
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst.controller->createView(nullptr), nullptr);
    EXPECT_EQ(inst.controller->createView("other"), nullptr);
    EXPECT_EQ(inst.controller->createView("editor2"), nullptr);

    // The references already held are counted first, so the checks below see only what the views
    // add.
    const uint32 refs = RefCount(inst.component);
    IPlugView* a = inst.controller->createView(Vst::ViewType::kEditor);
    IPlugView* b = inst.controller->createView(Vst::ViewType::kEditor);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // Each view holds one reference on the plug-in, until it is destroyed.
    EXPECT_EQ(RefCount(inst.component), refs + 2);
    a->release();
    EXPECT_EQ(RefCount(inst.component), refs + 1);
    b->release();
    EXPECT_EQ(RefCount(inst.component), refs);
}

TEST_F(ViewLifecycle, RemovedClosesTheWindowAndTheRunLoopHandlers) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    ASSERT_NE(Child(*e), 0u);
    ASSERT_EQ(e->loop.TimerCount(), 1u);
    EXPECT_EQ(e->view->removed(), kResultOk);
    EXPECT_EQ(Child(*e), 0u);
    EXPECT_EQ(e->loop.TimerCount(), 0u);
    EXPECT_EQ(e->loop.EventHandlerCount(), 0u);
    // A second removed finds nothing open and still succeeds.
    EXPECT_EQ(e->view->removed(), kResultOk);

    // It opens again, and draws again.
    ASSERT_TRUE(Attach(*e));
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
}

TEST_F(ViewLifecycle, ASecondViewTakesTheEditorAndTheFirstsRemovalLeavesIt) {
    auto a = OpenEditor();
    ASSERT_TRUE(a);
    ASSERT_TRUE(ShowsPicture(*a, ReferencePicture(0.5)));

    // The loop and frame are declared before b and so destroyed after it, because releasing a view
    // that is still attached unregisters from its run loop.
    testhost::TestRunLoop loopB;
    testhost::TestPlugFrame frameB(&loopB);
    IPtr<IPlugView> b = owned(a->inst.controller->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(b);
    const unsigned long parentB = display->CreateParent(kEditorW, kEditorH, 600, 0);
    b->setFrame(&frameB);
    ASSERT_EQ(b->attached(ParentArg(parentB), kPlatformTypeX11EmbedWindowID), kResultOk);
    display->Sync();
    EXPECT_TRUE(display->Children(a->parent).empty());
    EXPECT_EQ(a->loop.TimerCount(), 0u);
    ASSERT_EQ(display->Children(parentB).size(), 1u);
    const unsigned long childB = display->Children(parentB).front();
    EXPECT_EQ(loopB.TimerCount(), 1u);

    // The editor has already moved to b, so removing the first view must not close b's window or
    // stop its timer.
    EXPECT_EQ(a->view->removed(), kResultOk);
    display->Sync();
    EXPECT_EQ(display->Children(parentB).size(), 1u);
    EXPECT_EQ(loopB.TimerCount(), 1u);

    // The host's menu names the attached view, not the removed one the host still keeps.
    display->Click(childB, KnobCenterX11X(), KnobCenterX11Y(), 3);
    display->Sync();
    loopB.Run(3);
    ASSERT_EQ(a->handler.menus.size(), 1u);
    EXPECT_EQ(a->handler.menus[0].view, b.get());
    a->view = nullptr;
    display->Click(childB, KnobCenterX11X(), KnobCenterX11Y(), 3);
    display->Sync();
    loopB.Run(3);
    ASSERT_EQ(a->handler.menus.size(), 2u);
    EXPECT_EQ(a->handler.menus[1].view, b.get());

    EXPECT_EQ(b->removed(), kResultOk);
    EXPECT_EQ(loopB.TimerCount(), 0u);
    display->Sync();
    EXPECT_TRUE(display->Children(parentB).empty());
}

TEST_F(ViewLifecycle, ParentDestroyedBeforeRemoved) {
    // In the first round the loop notices the destroyed window before removed is called. In the
    // second, removed comes first and has to cope with a window that no longer exists.
    for (bool runFirst : {true, false}) {
        auto e = OpenEditor();
        ASSERT_TRUE(e);
        ASSERT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
        display->DestroyWindow(e->parent);
        if (runFirst) {
            // The editor sees its window go and closes as if the host had removed it.
            EXPECT_TRUE(e->loop.RunUntil([&] { return e->loop.TimerCount() == 0; }));
            EXPECT_EQ(e->loop.EventHandlerCount(), 0u);
        }
        EXPECT_EQ(e->view->removed(), kResultOk);
        EXPECT_EQ(e->view->removed(), kResultOk);
        EXPECT_EQ(e->loop.TimerCount(), 0u);
        e->loop.Run(2);
    }
}

TEST_F(ViewLifecycle, FiftyAttachRemoveCyclesLeaveNothingBehind) {
    auto e = OpenEditor(true, false);
    ASSERT_TRUE(e);
    // One full cycle runs before the count, so files that are opened once and then kept are not
    // taken for a leak.
    ASSERT_TRUE(Attach(*e));
    e->loop.Run(2);
    ASSERT_EQ(e->view->removed(), kResultOk);
    const int files = OpenFileCount();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(Attach(*e));
        e->loop.Run(1, 1);
        ASSERT_EQ(e->view->removed(), kResultOk);
    }
    EXPECT_EQ(OpenFileCount(), files);
    EXPECT_EQ(e->loop.TimerCount(), 0u);
    EXPECT_EQ(e->loop.EventHandlerCount(), 0u);
    // Each attach registers one timer and one event handler, for the 50 cycles and the one before
    // them: 102.
    EXPECT_EQ(e->loop.Registrations(), 2 * 51);
    EXPECT_TRUE(display->Children(e->parent).empty());
    ASSERT_TRUE(Attach(*e));
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
}

TEST_F(ViewLifecycle, TwoInstancesOpenAtOnce) {
    auto a = OpenEditor(true, true, 0, 0);
    auto b = OpenEditor(true, true, 0, 400);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(ShowsPicture(*a, ReferencePicture(0.5)));
    EXPECT_TRUE(ShowsPicture(*b, ReferencePicture(0.5)));

    // Button 4 is one wheel turn up, worth 0.01. Both loops run afterwards, so state or events
    // shared between the instances would show in the gain, the events or the picture of a.
    display->Click(Child(*b), KnobCenterX11X(), KnobCenterX11Y(), 4);
    display->Sync();
    a->loop.Run(2);
    b->loop.Run(2);
    EXPECT_DOUBLE_EQ(a->inst.controller->getParamNormalized(0), 0.5);
    EXPECT_NEAR(b->inst.controller->getParamNormalized(0), 0.51, 1e-12);
    EXPECT_TRUE(a->handler.events.empty());
    EXPECT_EQ(b->handler.Count(Handler::kPerform), 1);
    EXPECT_TRUE(ShowsPicture(*a, ReferencePicture(0.5)));
    EXPECT_TRUE(ShowsPicture(*b, ReferencePicture(0.51)));
}

TEST_F(ViewLifecycle, AViewReleasedWithoutRemovedClosesItsWindow) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    ASSERT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
    // The host keeps the plug-in but releases the attached view without removing it first.
    e->view = nullptr;
    ExpectEditorGone(*display, *e);

    // The plug-in's editor opens again in a new view.
    e->view = owned(e->inst.controller->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(e->view && Attach(*e));
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
}

// Hosts that call a handler once more after it was unregistered, also after the plug-in is gone.
TEST_F(ViewLifecycle, HandlersCalledAfterUnregisteringDoNothing) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    // From here on the loop also calls handlers that were unregistered, first with the plug-in
    // alive and later with it gone.
    e->loop.callAgainAfterUnregister = true;
    ASSERT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
    ASSERT_EQ(e->view->removed(), kResultOk);
    e->loop.Tick();

    ASSERT_TRUE(Attach(*e));
    e->loop.Run(2);
    ASSERT_EQ(e->view->removed(), kResultOk);
    // The view and the instance both hold references, so both are dropped before the tick;
    // otherwise the late call would still find a living plug-in.
    e->view = nullptr;
    e->inst.Reset();
    e->loop.Tick();
    EXPECT_EQ(e->loop.TimerCount(), 0u);
}

TEST_F(ViewLifecycle, PlugInOutlivesTheHostsReferencesWhileItsViewIsHeld) {
    auto e = OpenEditor();
    ASSERT_TRUE(e);
    ASSERT_TRUE(ShowsPicture(*e, ReferencePicture(0.5)));
    // The host terminates the plug-in and drops its references to it.
    e->inst.Reset();
    // The view's reference keeps the plug-in and its editor alive.
    display->Click(Child(*e), KnobCenterX11X(), KnobCenterX11Y(), 4);
    Settle(*e);
    // The picture stands in for the parameter, since the controller is no longer reached through
    // e->inst after the Reset. One wheel turn leads from 0.5 to 0.51.
    EXPECT_TRUE(ShowsPicture(*e, ReferencePicture(0.51)));
    // Released without removed: the plug-in goes, and its window and handlers with it.
    e->view = nullptr;
    ExpectEditorGone(*display, *e);
}

} // namespace
