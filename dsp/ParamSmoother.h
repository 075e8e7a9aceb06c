#pragma once

// One-pole glide of a single value; the owner serialises all calls.
class ParamSmoother {
public:
    ParamSmoother(double initialValue, double coefficient);
    ParamSmoother();
    virtual ~ParamSmoother();

    double GetCurrent() const { return current; }
    double GetTarget() const { return target; }
    double GetCoefficient() const { return coefficient; }
    bool IsStarted() const { return started; }

    void SetCoefficient(double c);
    void SetTarget(double t);
    void Reset(double value);

    // Runs once per sample. The order of operations is part of the contract: outputs are
    // compared bit for bit, so keep it as written (the build also disables FMA contraction).
    void Tick() {
        if (started) {
            const double p1 = current * coefficient;
            const double d = 1.0 - coefficient;
            const double p2 = d * target;
            current = p2 + p1;
        } else {
            current = target;
        }
        started = true;
    }

private:
    bool started;
    double coefficient;
    double current;
    double target;
};
