#pragma once

// Whole-buffer loops of the audio path. Each output sample is the same single rounding as the
// plain scalar expression, so results never depend on the processor's vector width.

// dst[i] = src[i] * g. dst may be src.
void ScaleByGain(const double* src, double* dst, int n, double g);
// dst[i] = the float nearest to double(src[i]) * g. dst may be src.
void ScaleByGain(const float* src, float* dst, int n, double g);

// Exact widening and nearest rounding between the host's 32-bit samples and doubles.
void WidenToDouble(const float* src, double* dst, int n);
void NarrowToFloat(const double* src, float* dst, int n);
