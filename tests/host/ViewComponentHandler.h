#pragma once

#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace testhost {

// The host's component handler as an editor meets it: records the edit gestures and the
// context menus asked for, and hands out menus that record where they pop up.
class ViewComponentHandler : public Steinberg::Vst::IComponentHandler,
                             public Steinberg::Vst::IComponentHandler3 {
public:
    struct Edit {
        char kind; // 'b'egin, 'p'erform, 'e'nd
        Steinberg::Vst::ParamID id;
        double value;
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
    std::vector<Edit> edits;
    std::vector<Menu> menus;
    // Menus handed out and not yet released.
    int liveMenus = 0;

    int Count(char kind) const;
    void Clear() {
        edits.clear();
        menus.clear();
    }

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override {
        return Steinberg::kResultOk;
    }
    Steinberg::Vst::IContextMenu* PLUGIN_API
    createContextMenu(Steinberg::IPlugView* view, const Steinberg::Vst::ParamID* id) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

} // namespace testhost
