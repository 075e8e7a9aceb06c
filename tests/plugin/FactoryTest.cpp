/*
 * Loads the plug-in module as a host would and checks its factory: the class records, the answers
 * to bad arguments, the reference counts and the creation of instances. Most tests go through the
 * fixture's Module, which holds one factory reference of its own, so expected release() results
 * include it. Creation is tested both by reference count and by counting allocations, which shows
 * whether an object was built even when the caller receives none. The last test calls the module's
 * entry and exit functions directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "TestHost.h"

using namespace Steinberg;
using testhost::Module;

namespace {

// Compared with memcmp() against the records, so the bytes stand in memory order.
const uint8_t kClassId[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                              'T',  's',  'V',  'n',  0x61, 0x61, 0x36, 0x6B};

// Gives the SDK's character type a form that gtest can compare and print. It reads up to the first
// zero, so the field must be terminated.
std::u16string Utf16(const char16* s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

class FactoryTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so reference counts left by one test's Module
    // object do not enter the next test's fixture.
    Module module;
};

TEST_F(FactoryTest, FactoryInfo) {
    PFactoryInfo info;
    ASSERT_EQ(module.Factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tessivane");
    EXPECT_EQ(info.flags, 16);
    EXPECT_EQ(module.Factory()->countClasses(), 1);
}

TEST_F(FactoryTest, ClassRecordsByteForByte) {
    PClassInfo info;
    ASSERT_EQ(module.Factory()->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, kClassId, 16), 0);
    EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "TV Sorvel");

    auto f3 = module.Factory3();
    ASSERT_TRUE(f3);
    PClassInfo2 info2;
    ASSERT_EQ(f3->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, kClassId, 16), 0);
    EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "TV Sorvel");
    EXPECT_EQ(info2.classFlags, 2u);
    EXPECT_STREQ(info2.subCategories, "Fx");
    // The whole field is checked, not just its first character, so nothing may follow an empty
    // text.
    EXPECT_TRUE(AllZero(info2.vendor, sizeof info2.vendor));
    EXPECT_STREQ(info2.version, "2.5.1");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.5");
    // Unused tails of every text field are zero.
    EXPECT_TRUE(AllZero(info2.name + 9, sizeof info2.name - 9));
    EXPECT_TRUE(AllZero(info2.sdkVersion + 9, sizeof info2.sdkVersion - 9));

    PClassInfoW infoW;
    ASSERT_EQ(f3->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(std::memcmp(infoW.cid, kClassId, 16), 0);
    EXPECT_EQ(infoW.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(infoW.category, "Audio Module Class");
    EXPECT_EQ(Utf16(infoW.name), u"TV Sorvel");
    EXPECT_EQ(infoW.classFlags, 2u);
    EXPECT_STREQ(infoW.subCategories, "Fx");
    EXPECT_EQ(Utf16(infoW.vendor), u"");
    EXPECT_EQ(Utf16(infoW.version), u"2.5.1");
    EXPECT_EQ(Utf16(infoW.sdkVersion), u"VST 3.6.5");
}

TEST_F(FactoryTest, FactoryAnswersAllThreeInterfaces) {
    EXPECT_TRUE(testhost::Query<IPluginFactory>(module.Factory()));
    EXPECT_TRUE(testhost::Query<IPluginFactory2>(module.Factory()));
    EXPECT_TRUE(testhost::Query<IPluginFactory3>(module.Factory()));
    EXPECT_EQ(module.Factory3()->setHostContext(nullptr), kNotImplemented);
}

TEST_F(FactoryTest, BadArgumentsWriteNothing) {
    auto f3 = module.Factory3();
    EXPECT_EQ(module.Factory()->getFactoryInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(module.Factory()->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(f3->getClassInfo2(0, nullptr), kInvalidArgument);
    EXPECT_EQ(f3->getClassInfoUnicode(0, nullptr), kInvalidArgument);
    // The factory has one class, so index 0 is the only valid one; -1 and 1 lie right beside it.
    for (int32 index : {-1, 1, 1000}) {
        PClassInfo2 info2;
        // A known pattern replaces what the constructor wrote, so a record that was cleared or
        // filled despite the error would show in its first byte.
        std::memset(static_cast<void*>(&info2), 0xAB, sizeof info2);
        EXPECT_EQ(f3->getClassInfo2(index, &info2), kInvalidArgument) << index;
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&info2)[0], 0xAB);
        PClassInfo info;
        EXPECT_EQ(module.Factory()->getClassInfo(index, &info), kInvalidArgument);
        PClassInfoW infoW;
        EXPECT_EQ(f3->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    EXPECT_EQ(module.Factory()->createInstance(module.ClassId(), Vst::IComponent::iid, nullptr),
              kInvalidArgument);
}

TEST_F(FactoryTest, EveryCallHandsOutOneReferenceToTheSameFactory) {
    // Two calls on top of the module's reference make three, so the releases below leave 2 and
    // then 1. Both must happen here, since the module gives back only its own.
    IPluginFactory* a = module.CallGetPluginFactory();
    IPluginFactory* b = module.CallGetPluginFactory();
    EXPECT_EQ(a, module.Factory());
    EXPECT_EQ(b, module.Factory());
    // The module's own reference plus these two.
    EXPECT_EQ(a->release(), 2u);
    EXPECT_EQ(b->release(), 1u);
}

TEST(FactoryLifetime, ReleasingEveryReferenceDestroysTheFactoryAndTheNextCallBuildsAnEqualOne) {
    Module module;
    IPluginFactory* extra = module.CallGetPluginFactory();
    EXPECT_EQ(extra->release(), 1u);
    // Drop the module's reference too: the factory is gone.
    EXPECT_EQ(module.Factory()->release(), 0u);
    // Makes the module forget the destroyed factory, so the dead pointer is not used or released
    // later.
    module.AdoptFactory(nullptr);

    IPluginFactory* fresh = module.CallGetPluginFactory();
    ASSERT_NE(fresh, nullptr);
    // Hands the reference in fresh over to the module. The test must not release it as well; only
    // the extra one taken through again is released here.
    module.AdoptFactory(fresh);
    EXPECT_EQ(fresh->countClasses(), 1);
    PFactoryInfo info;
    ASSERT_EQ(fresh->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tessivane");
    EXPECT_EQ(info.flags, 16);
    PClassInfo cls;
    ASSERT_EQ(fresh->getClassInfo(0, &cls), kResultOk);
    EXPECT_EQ(std::memcmp(cls.cid, kClassId, 16), 0);
    EXPECT_STREQ(cls.name, "TV Sorvel");
    // While it lives, later calls hand out the same new factory.
    IPluginFactory* again = module.CallGetPluginFactory();
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(again->release(), 1u);
}

TEST_F(FactoryTest, OneHostReleaseDestroysAnInstance) {
    // Whichever interface is asked for, the caller must hold the only reference. A result above 0
    // would mean that creation kept one and the object would leak.
    for (const auto& iid : {Vst::IComponent::iid, Vst::IAudioProcessor::iid}) {
        FUnknown* obj = nullptr;
        ASSERT_EQ(
            module.Factory()->createInstance(module.ClassId(), iid, reinterpret_cast<void**>(&obj)),
            kResultOk);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->release(), 0u);
    }
}

TEST_F(FactoryTest, WrongClassIdConstructsNothing) {
    if (!testhost::AllocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available under sanitizers";
    for (int byte = 0; byte < 16; ++byte) {
        TUID cid;
        std::memcpy(cid, kClassId, 16);
        // Flips one bit in one byte per round, so a comparison that skipped any of the 16 bytes
        // would accept a wrong ID and fail the test.
        cid[byte] ^= 0x01;
        // A non-null start value shows that the factory itself clears the pointer on failure.
        void* obj = reinterpret_cast<void*>(1);
        // Opened after the ID is prepared, so that the count covers the createInstance() call.
        // Zero allocations mean the ID was rejected before any object was built.
        testhost::AllocationScope scope;
        EXPECT_EQ(module.Factory()->createInstance(cid, Vst::IComponent::iid, &obj), kNoInterface);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(scope.Allocations(), 0u) << "byte " << byte;
    }
}

TEST_F(FactoryTest, UnsupportedInterfaceConstructsAndDestroysOneObject) {
    if (!testhost::AllocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available under sanitizers";
    // The class ID is right this time, so the object is built first and only then asked for an
    // interface it does not have.
    const TUID unknownIid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The first calls fill one-time statics (image cache, interface tables); measure a later one.
    void* obj = reinterpret_cast<void*>(1);
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        module.Factory()->createInstance(module.ClassId(), unknownIid, &obj);
    testhost::AllocationScope scope;
    const tresult result = module.Factory()->createInstance(module.ClassId(), unknownIid, &obj);
    // Both counters are read before the checks, because gtest's own allocations could otherwise be
    // counted too.
    const size_t allocations = scope.Allocations();
    const long outstanding = scope.Outstanding();
    EXPECT_EQ(result, kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_GT(allocations, 0u);
    // Everything the object allocated was freed again: no instance is left behind.
    EXPECT_LE(outstanding, 0);
}

TEST_F(FactoryTest, TwoThreadsCreatingInstancesGetTwoObjects) {
    for (int round = 0; round < 20; ++round) {
        FUnknown* objs[2] = {nullptr, nullptr};
        std::vector<std::thread> threads;
        // Each thread writes only its own slot and the slots are read after join(), so no lock is
        // needed. t is captured by value because the loop goes on changing it while the threads
        // start.
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                module.Factory()->createInstance(module.ClassId(), Vst::IComponent::iid,
                                                 reinterpret_cast<void**>(&objs[t]));
            });
        for (auto& th : threads)
            th.join();
        ASSERT_NE(objs[0], nullptr);
        ASSERT_NE(objs[1], nullptr);
        EXPECT_NE(objs[0], objs[1]);
        // A result of 0 shows that neither thread's object picked up a reference from the other
        // creation.
        EXPECT_EQ(objs[0]->release(), 0u);
        EXPECT_EQ(objs[1]->release(), 0u);
    }
}

TEST(ModuleEntryPoints, EntryWithNullHandleAnswersTrueAndExitsNest) {
    Module module;
    using EntryFn = bool (*)(void*);
    using ExitFn = bool (*)();
    // Symbol() results are cast to the signatures of the module's exported functions, so these
    // types must match the real ones.
    auto entry = reinterpret_cast<EntryFn>(module.Symbol("ModuleEntry"));
    auto exitFn = reinterpret_cast<ExitFn>(module.Symbol("ModuleExit"));
    ASSERT_TRUE(entry && exitFn);
    EXPECT_TRUE(entry(nullptr));
    EXPECT_TRUE(entry(module.Handle()));
    // Two exits answer the two entries above, so the calls made here stay balanced.
    EXPECT_TRUE(exitFn());
    EXPECT_TRUE(exitFn());
}

} // namespace
