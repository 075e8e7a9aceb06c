#pragma once

#include <vector>

// This literal is one ulp above the double nearest 20 / ln 10; results elsewhere depend on it.
inline constexpr double AmpToDbFactor = 8.685889638065037;
inline constexpr double DbToAmpFactor = 0.1151292546497;
inline constexpr double SilenceThreshold = 1e-16;
// Finite stand-in for minus infinity decibels.
inline constexpr double MinusInfinityDb = -1e16;

double DbToAmp(double dB);

// amp <= 0 gives floorDb; positive amplitudes are not limited by it.
double AmpToDb(double amp, double floorDb);

double ComputeRms(const double* buf, int n);
double ComputeMean(const double* buf, int n);
double ComputeMax(const double* buf, int n);

// Positions on a decibel scale are (dB - loDb) / (hiDb - loDb) and are not clamped to [0, 1].
double LinearToNormalizedDb(double norm, double lo, double hi);
double AmpToNormalizedDb(double amp, double loDb, double hiDb);
double AmpToNormalizedDbUnclamped(double amp, double loDb, double hiDb);
double NormalizedDbToAmp(double norm, double loDb, double hiDb);
double AverageAmpInDb(double a, double b, double loDb, double hiDb);

bool IsSilent(const double* buf, int n);

// Either channel may be null; with both null, out is left alone.
void MixToMono(std::vector<double>* out, const double* left, const double* right, int n);

double ComputeSimilarity(const double* a, const double* b, int n);

// A null channel on either side skips that channel only.
void CopyStereo(double** in, double** out, int n);
