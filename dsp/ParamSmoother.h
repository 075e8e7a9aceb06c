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

    // Runs once per sample.
    void Tick() {
        current = started ? Glide(current, coefficient, target) : target;
        started = true;
    }

    // Steps up to n times, calling perStep(i, value) after step i, and stops after a gliding
    // step that left the value where it was: every later step would leave it there too.
    // Returns the number of steps taken. The loop keeps the state in locals, which the
    // caller's stores into sample buffers cannot alias.
    template <class PerStep> int TickWhileMoving(int n, PerStep&& perStep) {
        bool gliding = started;
        double cur = current;
        const double c = coefficient, t = target;
        int i = 0;
        while (i < n) {
            const double before = cur;
            cur = gliding ? Glide(cur, c, t) : t;
            perStep(i++, cur);
            if (gliding && cur == before)
                break;
            gliding = true;
        }
        started = started || n > 0;
        current = cur;
        return i;
    }

private:
    // The order of operations is part of the contract: outputs are compared bit for bit, so
    // keep it as written (the build also disables FMA contraction).
    static double Glide(double current, double c, double target) {
        const double p1 = current * c;
        const double d = 1.0 - c;
        const double p2 = d * target;
        return p2 + p1;
    }

    bool started;
    double coefficient;
    double current;
    double target;
};
