#pragma once

#include "public.sdk/source/common/pluginview.h"

class IPlugVST3;

// The editor view a VST3 host asks the plug-in for. Every view of one plug-in shows the same
// graphics object; the view holds a reference on the plug-in for its whole life.
class IPlugVST3View : public Steinberg::CPluginView {
public:
    explicit IPlugVST3View(IPlugVST3* plug);
    ~IPlugVST3View() override;

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;

    // The editor's window is this view's: attaching another view closes it.
    bool ShowsOpenEditor() const;

private:
    IPlugVST3* mPlug;
    // Set only when the plug-in asks the host for a new size, which this editor never does.
    bool mExpectingNewSize = false;
    // Which opening of the graphics object's view this view made; 0 for none.
    unsigned mOpening = 0;
};
