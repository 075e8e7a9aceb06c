#pragma once

// All the drawing kit knows of the plug-in it edits. The plug-in core implements it; the surface
// and its controls call nothing else of the plug-in.
class IEditorDelegate {
public:
    // [main thread] The mouse starts or ends an edit of the parameter: the host's gestures.
    virtual void BeginInformHostOfParamChange(int idx) = 0;
    virtual void EndInformHostOfParamChange(int idx) = 0;
    // [main thread] A control hands the parameter its new normalized value; the plug-in stores
    // and applies it under its mutex and tells the host.
    virtual void SetParameterFromGUI(int idx, double normalizedValue) = 0;
    // [main thread] Whether a right press on a parameter's control opens the host's menu for
    // the parameter instead of editing it.
    virtual bool RightPressOpensHostMenu() const = 0;
    // [main thread] The host's menu for the parameter, at (x, y) in editor pixels.
    virtual void PopupHostContextMenu(int idx, int x, int y) = 0;
    // [any thread] A plain value of the parameter as normalized; false for no such parameter.
    virtual bool ParamToNormalized(int idx, double plain, double* normalized) const = 0;
    // [main thread, no lock] The parameter's current value as text; false for no such
    // parameter. Its unit label, or an empty text.
    virtual bool GetParamDisplayText(int idx, char* text, int size) const = 0;
    virtual const char* GetParamUnitLabel(int idx) const = 0;

protected:
    ~IEditorDelegate() = default;
};
