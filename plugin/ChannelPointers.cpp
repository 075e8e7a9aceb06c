/*
 * Splits a block's flat channel arrays into main, side-chain and output pairs through one template
 * shared by both sample types, putting null where a channel is not connected.
 */
#include "plugin/ChannelPointers.h"

#include "framework/plug/IPlugBase.h"

namespace {

template <class Sample>
void Gather(IPlugBase* plug, Sample** inputs, Sample** outputs, Sample* mainIn[2],
            Sample* sideIn[2], Sample* out[2]) {
    const int nIn = plug->NInChannels();
    const int nSide = plug->NSideChainChannels();
    // Side-chain channels follow the main ones: with 4 inputs of which 2 are side-chain, main is 0
    // and 1, side is 2 and 3.
    const int nMain = nIn - nSide;

    bool connected[4] = {false, false, false, false};
    for (int ch = 0; ch < nIn && ch < 4; ++ch)
        connected[ch] = plug->IsInputChannelConnected(ch);

    mainIn[0] = mainIn[1] = nullptr;
    if (nMain > 0) {
        mainIn[0] = connected[0] ? inputs[0] : nullptr;
        mainIn[1] = nMain >= 2 && connected[1] ? inputs[1] : nullptr;
    }
    sideIn[0] = sideIn[1] = nullptr;
    // Keeps connected[nMain + 1] inside its four entries; with 3 main channels the side chain is
    // reported absent.
    if (nSide > 0 && nMain + 1 < 4) {
        sideIn[0] = connected[nMain] ? inputs[nMain] : nullptr;
        sideIn[1] = nSide >= 2 && connected[nMain + 1] ? inputs[nMain + 1] : nullptr;
    }
    for (int k = 0; k < 2; ++k)
        out[k] = plug->IsOutputChannelConnected(k) ? outputs[k] : nullptr;
}

} // namespace

void GetChannelPointers(IPlugBase* plug, double** inputs, double** outputs, double* mainIn[2],
                        double* sideIn[2], double* out[2]) {
    Gather(plug, inputs, outputs, mainIn, sideIn, out);
}

void GetChannelPointers(IPlugBase* plug, float** inputs, float** outputs, float* mainIn[2],
                        float* sideIn[2], float* out[2]) {
    Gather(plug, inputs, outputs, mainIn, sideIn, out);
}
