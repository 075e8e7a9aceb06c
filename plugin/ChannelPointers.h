#pragma once

class IPlugBase;

// Main inputs, side-chain inputs and outputs of a block; null stands for an absent channel.
void GetChannelPointers(IPlugBase* plug, double** inputs, double** outputs, double* mainIn[2],
                        double* sideIn[2], double* out[2]);
