/*
 * Acts as the host's component handler and writes down what a plug-in asks of it, so that tests
 * can check the calls and their order. Edits and restarts go to events, context menu requests to
 * menus. When offerMenus is set, the plug-in also gets a RecordingMenu, whose popup() writes back
 * into the record of its request. Menus keep a plain pointer to the handler, so it must outlive
 * them; liveMenus counts those not yet released.
 */
#include "RecordingComponentHandler.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace testhost {

namespace {

class RecordingMenu : public IContextMenu {
public:
    RecordingMenu(RecordingComponentHandler* owner, size_t index) : mOwner(owner), mIndex(index) {
        ++mOwner->liveMenus;
    }
    virtual ~RecordingMenu() = default;

    int32 PLUGIN_API getItemCount() override { return 0; }
    tresult PLUGIN_API getItem(int32, Item&, IContextMenuTarget**) override { return kResultFalse; }
    tresult PLUGIN_API addItem(const Item&, IContextMenuTarget*) override { return kResultOk; }
    tresult PLUGIN_API removeItem(const Item&, IContextMenuTarget*) override { return kResultOk; }
    tresult PLUGIN_API popup(UCoord x, UCoord y) override {
        // The record is found by index because adding to menus may move its elements. at() throws
        // if the record is no longer there.
        RecordingComponentHandler::Menu& m = mOwner->menus.at(mIndex);
        m.popped = true;
        m.x = x;
        m.y = y;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (FUnknownPrivate::iidEqual(iid, IContextMenu::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            // The caller receives a reference of its own and must release it.
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++mRefs; }
    uint32 PLUGIN_API release() override {
        if (--mRefs > 0)
            return mRefs;
        // The owner is told before the delete, since mOwner goes away with the object.
        --mOwner->liveMenus;
        delete this;
        return 0;
    }

private:
    RecordingComponentHandler* mOwner;
    size_t mIndex;
    // The first reference belongs to whoever called createContextMenu.
    uint32 mRefs = 1;
};

} // namespace

int RecordingComponentHandler::Count(Kind kind) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const Event& e) { return e.kind == kind; }));
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id) {
    events.push_back({kBegin, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue value) {
    events.push_back({kPerform, id, value});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id) {
    events.push_back({kEnd, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
    // A restart has no parameter, so id is 0 and the flags travel in the value field; a double
    // holds any int32 exactly.
    events.push_back({kRestart, 0, static_cast<double>(flags)});
    return kResultOk;
}

IContextMenu* PLUGIN_API RecordingComponentHandler::createContextMenu(IPlugView* view,
                                                                      const ParamID* id) {
    Menu m;
    m.view = view;
    // Parameter id 0 is valid, so hasParam is what tells it from a request without a parameter.
    m.hasParam = id != nullptr;
    m.param = id ? *id : 0;
    // Recorded before offerMenus is checked, so refused requests show up too.
    menus.push_back(m);
    if (!offerMenus)
        return nullptr;
    return new RecordingMenu(this, menus.size() - 1);
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj) {
    // Each interface is a separate base with its own pointer, hence the casts. FUnknown is
    // answered through IComponentHandler, so it gives the same pointer every time.
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid)) {
        *obj = static_cast<IComponentHandler3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace testhost
