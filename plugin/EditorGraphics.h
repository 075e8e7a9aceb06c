#pragma once

class IGraphics;
class IPlugBase;

// The plug-in's editor surface with its bundle identifier set, not yet bound to the plug-in.
IGraphics* CreateEditorGraphics(IPlugBase* plug, int width, int height, int fps);
