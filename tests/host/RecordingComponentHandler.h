#pragma once

#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace testhost {

// The host's component handler: records the edit gestures and restarts the plug-in sends and
// the context menus it asks for, and hands out menus that record where they pop up. It lives
// on the test's stack and does no reference counting; the menus count theirs.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler,
                                  public Steinberg::Vst::IComponentHandler3 {
public:
    enum Kind { kBegin, kPerform, kEnd, kRestart };
    struct Event {
        Kind kind;
        Steinberg::Vst::ParamID id;
        double value; // the restart flags for kRestart
        bool operator==(const Event& o) const {
            return kind == o.kind && id == o.id && value == o.value;
        }
    };
    struct Menu {
        Steinberg::IPlugView* view = nullptr;
        bool hasParam = false;
        Steinberg::Vst::ParamID param = 0;
        bool popped = false;
        int x = 0, y = 0;
    };

    // A host that offers no menu answers createContextMenu with null.
    bool offerMenus = true;
    std::vector<Event> events;
    std::vector<Menu> menus;
    // Menus handed out and not yet released.
    int liveMenus = 0;

    int Count(Kind kind) const;
    void Clear() {
        events.clear();
        menus.clear();
    }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::Vst::IContextMenu* PLUGIN_API
    createContextMenu(Steinberg::IPlugView* view, const Steinberg::Vst::ParamID* id) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace testhost
