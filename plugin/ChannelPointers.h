#pragma once

class IPlugBase;

// Main inputs, side-chain inputs and outputs of a block; null stands for an absent channel.
void GetChannelPointers(IPlugBase* plug, double** inputs, double** outputs, double* mainIn[2],
                        double* sideIn[2], double* out[2]);
// The same over the host's 32-bit buffers.
void GetChannelPointers(IPlugBase* plug, float** inputs, float** outputs, float* mainIn[2],
                        float* sideIn[2], float* out[2]);
