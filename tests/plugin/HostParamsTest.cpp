/*
 * Checks what a host sees of the plug-in's parameters, units and presets through the controller,
 * the component and the processor. Most tests use the fixture's initialised instance; the later
 * ones create their own, to control when initialize() is called and with which context. Gain can
 * be set through the controller, while bypass and preset change only through points sent to
 * process(), which needs active buses and a processing setup first. The expected gain values all
 * follow from dB = 24 * normalized - 12.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PluginTestSupport.h"

namespace plugtest {
namespace {

class HostParams : public InstanceTest {
protected:
    std::string Text(ParamID id, double v) {
        String128 s{};
        EXPECT_EQ(inst.controller->getParamStringByValue(id, v, s), kResultOk);
        return Narrow(s);
    }

    // Sends one block of 0 frames carrying a point for id.
    void Point(ParamID id, double v) {
        // With no frames there is no audio to render, so the block only delivers its parameter
        // change. The sample size matches the kSample64 setup that the callers make beforehand.
        testhost::AudioBlock block(kSample64, 0);
        block.changes.Add(id, {v});
        inst.processor->process(block.Data());
    }
};

TEST_F(HostParams, ListHasPresetBypassGainInThatOrder) {
    struct Row {
        ParamID id;
        const char* title;
        const char* units;
        int32 stepCount;
        double defaultValue;
        int32 flags;
    };
    // The order is part of the check, as row i is compared with parameter index i. Gain has step
    // count 0, which means continuous, and its default 0.5 is 0 dB.
    const Row rows[] = {
        {kPresetId, "Preset", "", 1, 0.0, ParameterInfo::kIsProgramChange},
        {kBypassId, "Bypass", "", 1, 0.0, 0x10009},
        {kGainId, "Gain", "dB", 0, 0.5, ParameterInfo::kCanAutomate},
    };
    ASSERT_EQ(inst.controller->getParameterCount(), 3);
    for (int32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ParameterInfo info{};
        ASSERT_EQ(inst.controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, rows[i].id);
        EXPECT_EQ(Narrow(info.title), rows[i].title);
        EXPECT_EQ(Narrow(info.shortTitle), "");
        EXPECT_EQ(Narrow(info.units), rows[i].units);
        EXPECT_EQ(info.stepCount, rows[i].stepCount);
        EXPECT_EQ(info.defaultNormalizedValue, rows[i].defaultValue);
        EXPECT_EQ(info.flags, rows[i].flags);
        EXPECT_EQ(info.unitId, kRootUnitId);
    }
    ParameterInfo info{};
    // Index 3 is one past the last parameter and must be refused.
    EXPECT_NE(inst.controller->getParameterInfo(3, info), kResultOk);
    EXPECT_EQ(inst.component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(inst.component->getBusCount(kEvent, kOutput), 0);
}

TEST_F(HostParams, OneRootUnitAndTheFactoryPresetList) {
    ASSERT_TRUE(inst.units);
    EXPECT_EQ(inst.units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(inst.units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(Narrow(unit.name), "Root Unit");
    EXPECT_EQ(unit.programListId, -1);
    EXPECT_EQ(inst.units->getUnitInfo(1, unit), kResultFalse);
    EXPECT_EQ(inst.units->getUnitInfo(-1, unit), kResultFalse);

    // The count and the list query are pinned separately: the count is 0, yet index 0 describes
    // the preset list and index 1 is refused.
    EXPECT_EQ(inst.units->getProgramListCount(), 0);
    ProgramListInfo list{};
    ASSERT_EQ(inst.units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, static_cast<ProgramListID>(kPresetId));
    EXPECT_EQ(Narrow(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, 1);
    EXPECT_EQ(inst.units->getProgramListInfo(1, list), kResultFalse);

    String128 name{};
    ASSERT_EQ(inst.units->getProgramName(kPresetId, 0, name), kResultOk);
    EXPECT_EQ(Narrow(name), "-");
    // Index 1 is past the list's single program. The call still succeeds and replaces the "-" left
    // in name by an empty text, whereas an unknown list id fails.
    ASSERT_EQ(inst.units->getProgramName(kPresetId, 1, name), kResultOk);
    EXPECT_EQ(Narrow(name), "");
    EXPECT_EQ(inst.units->getProgramName(1234, 0, name), kResultFalse);
    EXPECT_EQ(inst.units->getSelectedUnit(), 0);

    UnitID unitId = 0;
    EXPECT_EQ(inst.units->getProgramInfo(kPresetId, 0, "x", name), kNotImplemented);
    EXPECT_EQ(inst.units->hasProgramPitchNames(kPresetId, 0), kNotImplemented);
    EXPECT_EQ(inst.units->getProgramPitchName(kPresetId, 0, 60, name), kNotImplemented);
    EXPECT_EQ(inst.units->selectUnit(0), kNotImplemented);
    EXPECT_EQ(inst.units->getUnitByBus(kAudio, kInput, 0, 0, unitId), kNotImplemented);
    EXPECT_EQ(inst.units->setUnitProgramData(kPresetId, 0, nullptr), kNotImplemented);
}

TEST_F(HostParams, GainDisplayTexts) {
    // One decimal, rounded, and the sign survives rounding: 0.4999 is -0.0024 dB and reads "-0.0",
    // while 0.5021 is 0.0504 dB and reads "0.1".
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.0"},  {0.0, "-12.0"},   {1.0, "12.0"},   {0.75, "6.0"},
        {0.3, "-4.8"}, {0.4999, "-0.0"}, {0.5021, "0.1"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(Text(kGainId, v), text) << v;
}

TEST_F(HostParams, GainParsesTheLeadingNumberAndClamps) {
    // Parsed as dB, then mapped by (dB + 12) / 24, so "3.5" gives 15.5 / 24. Text after the number
    // is ignored, text without a number counts as 0 dB and gives 0.5, and 100 and -20 are clamped
    // to the ends of the range.
    const std::pair<const char*, double> cases[] = {
        {"3.5", 15.5 / 24.0}, {"-3.5 dB", 8.5 / 24.0}, {"abc", 0.5}, {"100", 1.0}, {"-20", 0.0},
    };
    for (const auto& [text, expected] : cases) {
        std::u16string w = Wide(text);
        // No case expects -1, so a call that returned kResultOk without writing a value would be
        // noticed.
        ParamValue v = -1.0;
        ASSERT_EQ(
            inst.controller->getParamValueByString(kGainId, reinterpret_cast<TChar*>(w.data()), v),
            kResultOk)
            << text;
        EXPECT_EQ(v, expected) << text;
    }
    std::u16string w = Wide("1");
    ParamValue v = -1.0;
    EXPECT_EQ(inst.controller->getParamValueByString(77, reinterpret_cast<TChar*>(w.data()), v),
              kResultFalse);
}

TEST_F(HostParams, IdsThatAreNotParametersHaveNoText) {
    for (ParamID id : {kBypassId, kPresetId, ParamID{1}, ParamID{0xFFFFFFFF}}) {
        // The marker shows that a refused call leaves the host's buffer untouched.
        String128 s;
        s[0] = 'x';
        s[1] = 0;
        EXPECT_EQ(inst.controller->getParamStringByValue(id, 0.5, s), kResultFalse) << id;
        EXPECT_EQ(s[0], 'x');
    }
}

TEST_F(HostParams, NormalizedValuesPerIdKind) {
    EXPECT_EQ(inst.controller->getParamNormalized(kPresetId), 0.0);
    EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), 0.0);
    EXPECT_EQ(inst.controller->getParamNormalized(kGainId), 0.5);
    // An unknown id reads as 0.0, just as a real parameter at zero does; only the setter's result
    // tells them apart from gain.
    EXPECT_EQ(inst.controller->getParamNormalized(42), 0.0);

    // The controller refuses bypass and preset even with values in range; the check after these
    // calls shows that bypass did not change.
    EXPECT_EQ(inst.controller->setParamNormalized(kBypassId, 1.0), kResultFalse);
    EXPECT_EQ(inst.controller->setParamNormalized(kPresetId, 0.0), kResultFalse);
    EXPECT_EQ(inst.controller->setParamNormalized(42, 0.0), kResultFalse);
    EXPECT_FALSE(Bypassed(inst));

    EXPECT_EQ(inst.controller->setParamNormalized(kGainId, 0.75), kResultOk);
    EXPECT_EQ(inst.controller->getParamNormalized(kGainId), 0.75);

    // The buses and the setup must be in place before Point() calls process(), the one path here
    // that switches bypass.
    testhost::ActivateMainBuses(inst);
    ProcessSetup setup = testhost::MakeSetup(kSample64, 64);
    inst.processor->setupProcessing(setup);
    Point(kBypassId, 1.0);
    EXPECT_TRUE(Bypassed(inst));
    EXPECT_EQ(inst.controller->getParamNormalized(kPresetId), 0.0);
    Point(kBypassId, 0.0);
    EXPECT_FALSE(Bypassed(inst));
}

TEST_F(HostParams, ConversionsPerIdKind) {
    // Gain maps 6 dB to (6 + 12) / 24 = 0.75 and clamps 40 dB to 1.0. Other ids pass through
    // unchanged and unclamped, so 3.0 stays 3.0.
    EXPECT_EQ(inst.controller->plainParamToNormalized(kGainId, 6.0), 0.75);
    EXPECT_EQ(inst.controller->plainParamToNormalized(kGainId, 40.0), 1.0);
    EXPECT_EQ(inst.controller->plainParamToNormalized(kBypassId, 1.0), 1.0);
    EXPECT_EQ(inst.controller->plainParamToNormalized(99, 3.0), 3.0);
    EXPECT_EQ(inst.controller->normalizedParamToPlain(kGainId, 0.75), 6.0);
    EXPECT_EQ(inst.controller->normalizedParamToPlain(kGainId, 0.0), -12.0);
    EXPECT_EQ(inst.controller->normalizedParamToPlain(99, 0.3), 0.3);
    // The conversion depends on the range only, not on the current value.
    inst.controller->setParamNormalized(kGainId, 0.1);
    EXPECT_EQ(inst.controller->plainParamToNormalized(kGainId, 6.0), 0.75);
}

TEST_F(HostParams, HostValuesAreNotRoundedToTheStep) {
    ASSERT_EQ(inst.controller->setParamNormalized(kGainId, 0.5021), kResultOk);
    testhost::TestStream stream;
    ASSERT_EQ(inst.controller->getState(&stream), kResultOk);
    double db;
    // The state begins with the gain in dB as a double. It keeps 0.0504, although the display text
    // for the same value is "0.1".
    std::memcpy(&db, stream.bytes.data(), 8);
    // Compared exactly, so the expression must keep this form; another order of operations could
    // differ in the last bit.
    EXPECT_EQ(db, 24.0 * 0.5021 + -12.0);
    EXPECT_NEAR(db, 0.0504, 1e-12);
}

TEST_F(HostParams, PresetPointsBelowOneReloadPresetZero) {
    testhost::ActivateMainBuses(inst);
    ProcessSetup setup = testhost::MakeSetup(kSample64, 64);
    inst.processor->setupProcessing(setup);

    // Moves gain away from its default 0.5 first, since a preset reload could not be seen
    // otherwise. The point at 1.0 then leaves gain alone, and the one at 0.99 resets it.
    Point(kGainId, 1.0);
    Point(kPresetId, 1.0);
    EXPECT_EQ(GainNormalized(inst), 1.0);
    Point(kPresetId, 0.99);
    EXPECT_EQ(GainNormalized(inst), 0.5);
}

TEST_F(HostParams, EveryAcceptedInitializeReloadsPresetZero) {
    inst.controller->setParamNormalized(kGainId, 0.9);
    // The instance is already initialised, so this call must fail and change nothing: gain stays
    // at 0.9 and no parameter or bus is added twice.
    EXPECT_EQ(inst.component->initialize(testhost::HostContext()), kResultFalse);
    EXPECT_EQ(GainNormalized(inst), 0.9);
    EXPECT_EQ(inst.controller->getParameterCount(), 3);
    EXPECT_EQ(inst.component->getBusCount(kAudio, kInput), 1);

    inst.controller->setParamNormalized(kGainId, 0.9);
    // terminate() empties the parameter and bus lists, which lets the next initialize() be
    // accepted, fill them once and bring gain back to 0.5.
    ASSERT_EQ(inst.component->terminate(), kResultOk);
    EXPECT_EQ(inst.controller->getParameterCount(), 0);
    EXPECT_EQ(inst.component->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 0);
    ASSERT_EQ(inst.component->initialize(testhost::HostContext()), kResultOk);
    EXPECT_EQ(GainNormalized(inst), 0.5);
    EXPECT_EQ(inst.controller->getParameterCount(), 3);
}

// A null context stores nothing in the SDK base, so the refusal must not rest on the context.
TEST(HostParamsContext, SecondInitializeIsRefusedWhateverTheContexts) {
    FUnknown* const host = testhost::HostContext();
    const std::pair<FUnknown*, FUnknown*> cases[] = {
        {nullptr, nullptr}, {host, nullptr}, {nullptr, host}, {host, host}};
    // A second initialize() that filled the lists again would show here as more than three
    // parameters or more than one bus.
    auto expectOneSetOfLists = [](const testhost::Instance& inst) {
        EXPECT_EQ(inst.controller->getParameterCount(), 3);
        EXPECT_EQ(inst.component->getBusCount(kAudio, kInput), 1);
        EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 1);
    };
    for (const auto& [first, second] : cases) {
        SCOPED_TRACE(std::string(first ? "host" : "null") + "/" + (second ? "host" : "null"));
        // Each pair gets a new instance, so no context or list carries over from the pair before.
        testhost::ScopedInstance inst(testhost::CreateInstance(TheModule()));
        ASSERT_TRUE(inst);
        ASSERT_EQ(inst.component->initialize(first), kResultOk);
        inst.controller->setParamNormalized(kGainId, 0.9);
        EXPECT_EQ(inst.component->initialize(second), kResultFalse);
        expectOneSetOfLists(inst);
        // The refusal loads no preset.
        EXPECT_EQ(GainNormalized(inst), 0.9);

        // After terminate() the same second context must be accepted, which shows that the refusal
        // came from the initialised state.
        ASSERT_EQ(inst.component->terminate(), kResultOk);
        EXPECT_EQ(inst.component->initialize(second), kResultOk);
        expectOneSetOfLists(inst);
    }
}

TEST(HostParamsContext, InitializesWithoutAHostApplication) {
    testhost::ScopedInstance inst(testhost::CreateInstance(TheModule()));
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst.component->initialize(nullptr), kResultOk);
    EXPECT_EQ(inst.controller->getParameterCount(), 3);
    EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 1);
}

TEST(HostParamsInterfaces, OneObjectAnswersEveryInterface) {
    // Nothing calls initialize() here, so the interfaces must answer on a newly created object.
    testhost::Instance inst = testhost::CreateInstance(TheModule());
    ASSERT_TRUE(inst);
    // Pointers to different interfaces of one object may differ in address. By the COM rule the
    // FUnknown pointer is the object's identity, so that is what the loop compares.
    auto unknown = testhost::Query<FUnknown>(inst.component);
    ASSERT_TRUE(unknown);
    auto base = testhost::Query<IPluginBase>(inst.component);
    auto ec2 = testhost::Query<IEditController2>(inst.component);
    EXPECT_TRUE(base);
    EXPECT_TRUE(ec2);
    EXPECT_TRUE(inst.processor);
    EXPECT_TRUE(inst.controller);
    EXPECT_TRUE(inst.units);
    // Each interface leads back to the same object.
    for (FUnknown* i :
         {static_cast<FUnknown*>(inst.processor.get()),
          static_cast<FUnknown*>(inst.controller.get()), static_cast<FUnknown*>(inst.units.get()),
          static_cast<FUnknown*>(base.get())}) {
        EXPECT_EQ(testhost::Query<FUnknown>(i).get(), unknown.get());
        EXPECT_EQ(testhost::Query<IComponent>(i).get(), inst.component.get());
    }
}

} // namespace
} // namespace plugtest
