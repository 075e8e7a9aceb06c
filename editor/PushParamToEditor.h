#pragma once

class IPlugBase;

// Sends the parameter's plain value to every editor control bound to it, when an editor exists.
void PushParamToEditor(IPlugBase* plug, int paramIdx);
