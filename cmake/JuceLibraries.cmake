# JUCE's CMake support hands every module out as an INTERFACE library whose sources compile
# again inside each target that links it. With a plug-in, a CLI renderer, benchmarks and one test
# program per layer that would rebuild the framework many times over. Instead the module sources
# are lifted out of the interface targets and compiled exactly once, into static libraries:
#
#   wrtx_juce_audio       core, events, data structures, audio basics and formats, dsp  (no GUI)
#   wrtx_juce_ui          graphics, GUI, audio devices, cryptography
#   wrtx_juce_processors  audio processors and audio utils, without plug-in hosting
#   wrtx_juce_hosting     the same two modules again with VST3 and LV2 hosting, for the test hosts
#                         that load our built binaries; nothing of ours links both
#
# Hosting stays out of everything that goes into a plug-in: it compiles in the LV2 host libraries
# (lilv, serd, sord, zix), whose symbols a host using the same libraries could bind to.
#
# Every target still links the (now source-less) module targets through wrtx_juce_config, so the
# include paths, the JUCE_MODULE_AVAILABLE_* flags, the configuration below and the system
# libraries stay identical everywhere, which keeps the one compiled copy ODR-consistent.

find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)

set(WRTX_JUCE_AUDIO_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
set(WRTX_JUCE_UI_MODULES
    juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices juce_cryptography)
set(WRTX_JUCE_PROCESSOR_MODULES
    juce_audio_processors juce_audio_utils)

foreach(module IN LISTS WRTX_JUCE_AUDIO_MODULES WRTX_JUCE_UI_MODULES WRTX_JUCE_PROCESSOR_MODULES)
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    if(NOT module_sources)
        message(FATAL_ERROR "JUCE module ${module} has no sources to compile")
    endif()
    set(WRTX_SOURCES_${module} ${module_sources})
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

add_library(wrtx_juce_config INTERFACE)
target_link_libraries(wrtx_juce_config INTERFACE
    juce::juce_audio_utils juce::juce_dsp juce::juce_cryptography
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
# The module folder goes in as a system path so that warnings stay about our own code.
target_include_directories(wrtx_juce_config SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
target_compile_definitions(wrtx_juce_config INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    # libcurl and the TLS libraries behind it are loaded when the update checker first asks for
    # them, not with every instance a host makes: megabytes a session without the editor never uses.
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_PLUGINHOST_AU=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JucePlugin_Name="${WRTX_PRODUCT_NAME}"
    # Debug builds send failed assertions through juce::Logger, where the tests catch them.
    $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_compile_features(wrtx_juce_config INTERFACE cxx_std_20)

function(wrtx_add_juce_library name)
    add_library(${name} STATIC)
    foreach(module IN LISTS ARGN)
        target_sources(${name} PRIVATE ${WRTX_SOURCES_${module}})
    endforeach()
    target_link_libraries(${name} PUBLIC wrtx_juce_config)
    # Linked into plug-in modules: position independent, and nothing of the framework (its bundled
    # lilv and VST3 SDK above all) may be exported from our binaries into a host's symbol space.
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${name} PRIVATE -w)
endfunction()

wrtx_add_juce_library(wrtx_juce_audio ${WRTX_JUCE_AUDIO_MODULES})
wrtx_add_juce_library(wrtx_juce_ui ${WRTX_JUCE_UI_MODULES})
target_link_libraries(wrtx_juce_ui PUBLIC wrtx_juce_audio)
wrtx_add_juce_library(wrtx_juce_processors ${WRTX_JUCE_PROCESSOR_MODULES})
target_link_libraries(wrtx_juce_processors PUBLIC wrtx_juce_ui)

# Only where a test host is built: the plug-in formats need the same no-hosting copy as ours.
if(WRTX_BUILD_TESTS AND WRTX_BUILD_PLUGINS)
    wrtx_add_juce_library(wrtx_juce_hosting ${WRTX_JUCE_PROCESSOR_MODULES})
    target_link_libraries(wrtx_juce_hosting PUBLIC wrtx_juce_ui)
    target_compile_definitions(wrtx_juce_hosting PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1)
    # The bundled serd calls its callbacks through a pointer type of its own (void* for the
    # handle), which the undefined-behaviour sanitizer's function check reports on every parse.
    # Test-host code only; nothing of it is in a plug-in.
    if(WRTX_SANITIZED AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(wrtx_juce_hosting PRIVATE -fno-sanitize=function)
    endif()
endif()
