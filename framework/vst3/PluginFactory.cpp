/*
 * Answers a host's questions about the registered classes from one table and creates instances
 * from the same table. registerClass appends to it, the index-based queries go through Entry for
 * their range check, and createInstance searches it by class id. Nothing locks the table, so
 * registration must not overlap with queries from another thread.
 */
#include "framework/vst3/PluginFactory.h"

#include <cstring>
#include <new>

using namespace Steinberg;

namespace sorvel::vst {

PluginFactory* PluginFactoryInstance = nullptr;

PluginFactory::PluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

PluginFactory::~PluginFactory() {
    // The test leaves the pointer alone when it names a different factory.
    if (PluginFactoryInstance == this)
        PluginFactoryInstance = nullptr;
}

bool PluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc,
                                  void* context) {
    if (!info || !createFunc)
        return false;
    ClassEntry entry{*info, {}, createFunc, context};
    // The wide-character record is built once here, so getClassInfoUnicode only has to copy it.
    entry.info16.fromAscii(*info);
    try {
        // Running out of memory becomes a false return rather than an exception, and the table
        // keeps its former contents.
        mClasses.push_back(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        // The reference belongs to the caller, who has to release it.
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef() {
    return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API PluginFactory::release() {
    // The count left is kept in a local because the member is gone after the delete.
    // Acquire-release ordering lets the deleting thread see what other threads wrote before they
    // released.
    const uint32 left = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

// Null for an index outside the table. The pointer leads into the vector, so a later registerClass
// can invalidate it.
const PluginFactory::ClassEntry* PluginFactory::Entry(int32 index) const {
    if (index < 0 || index >= static_cast<int32>(mClasses.size()))
        return nullptr;
    return &mClasses[static_cast<size_t>(index)];
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &mFactoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses() {
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* e = Entry(index);
    if (!info || !e)
        return kInvalidArgument;
    // PClassInfo is the shorter record, so its fields are copied one at a time; clearing it first
    // leaves no byte unset.
    std::memset(static_cast<void*>(info), 0, sizeof(PClassInfo));
    std::memcpy(info->cid, e->info8.cid, sizeof(TUID));
    info->cardinality = e->info8.cardinality;
    std::memcpy(info->category, e->info8.category, sizeof(info->category));
    std::memcpy(info->name, e->info8.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* e = Entry(index);
    if (!info || !e)
        return kInvalidArgument;
    std::memcpy(info, &e->info8, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* e = Entry(index);
    if (!info || !e)
        return kInvalidArgument;
    std::memcpy(info, &e->info16, sizeof(PClassInfoW));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (const ClassEntry& e : mClasses) {
        // Despite its string type, cid is the raw 16 bytes of an id and may contain zeros, hence
        // memcmp. Should two classes share an id, the one registered first wins.
        if (std::memcmp(e.info8.cid, cid, sizeof(TUID)) != 0)
            continue;
        FUnknown* instance = e.createFunc(e.context);
        if (!instance)
            return kNoInterface;
        const tresult result = instance->queryInterface(iid, obj);
        // Drops the creator's reference in both cases: after success the one taken by
        // queryInterface keeps the object alive, after failure nothing here holds it any longer.
        instance->release();
        if (result != kResultOk) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown*) {
    return kNotImplemented;
}

} // namespace sorvel::vst
