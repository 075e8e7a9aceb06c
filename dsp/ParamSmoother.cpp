#include "dsp/ParamSmoother.h"

ParamSmoother::ParamSmoother(double initialValue, double c)
    : started(true), coefficient(c), current(initialValue), target(initialValue) {}

// Not started, so the first Tick lands on whatever target was set before it.
ParamSmoother::ParamSmoother() : started(false), coefficient(0.9), current(0.0), target(0.0) {}

ParamSmoother::~ParamSmoother() = default;

void ParamSmoother::SetCoefficient(double c) {
    coefficient = c;
}

void ParamSmoother::SetTarget(double t) {
    target = t;
}

void ParamSmoother::Reset(double value) {
    target = value;
    current = value;
}
