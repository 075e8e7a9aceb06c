# Steinberg's VST3 SDK, compiled from source into one static library.
set(_sdk_default "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK")
set(VST3_SDK_DIR "${_sdk_default}" CACHE PATH "Root of the VST3 SDK (pluginterfaces, base, public.sdk)")

if(NOT EXISTS "${VST3_SDK_DIR}/pluginterfaces/base/funknown.h")
    message(FATAL_ERROR
        "VST3 SDK not found at '${VST3_SDK_DIR}'.\n"
        "Install the Debian package that ships it:  apt-get install juce-modules-source-data\n"
        "or pass -DVST3_SDK_DIR=/path/to/vst3sdk.")
endif()

set(_sdk_sources
    base/source/baseiids.cpp
    base/source/fbuffer.cpp
    base/source/fdebug.cpp
    base/source/fobject.cpp
    base/source/fstreamer.cpp
    base/source/fstring.cpp
    base/source/updatehandler.cpp
    base/thread/source/flock.cpp
    pluginterfaces/base/conststringtable.cpp
    pluginterfaces/base/coreiids.cpp
    pluginterfaces/base/funknown.cpp
    pluginterfaces/base/ustring.cpp
    public.sdk/source/common/memorystream.cpp
    public.sdk/source/common/pluginview.cpp
    public.sdk/source/vst/vstbus.cpp
    public.sdk/source/vst/vstcomponentbase.cpp
    public.sdk/source/vst/vsteditcontroller.cpp
    public.sdk/source/vst/vstinitiids.cpp
    public.sdk/source/vst/vstparameters.cpp)
list(TRANSFORM _sdk_sources PREPEND "${VST3_SDK_DIR}/")
list(APPEND _sdk_sources "${CMAKE_CURRENT_LIST_DIR}/GuiInterfaceIds.cpp")

add_library(vst3sdk STATIC ${_sdk_sources})
target_include_directories(vst3sdk SYSTEM PUBLIC "${VST3_SDK_DIR}")
target_compile_definitions(vst3sdk PUBLIC $<IF:$<CONFIG:Debug>,DEVELOPMENT=1,RELEASE=1>)
target_compile_options(vst3sdk PRIVATE -w)
set_target_properties(vst3sdk PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(vst3sdk PUBLIC Threads::Threads)
