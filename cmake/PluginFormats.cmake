# The plug-in formats: thin wrappers around the core library.

set(WRTX_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND WRTX_FORMATS AU)
    if(WRTX_AAX_SDK_PATH AND EXISTS "${WRTX_AAX_SDK_PATH}")
        juce_set_aax_sdk_path("${WRTX_AAX_SDK_PATH}")
        list(APPEND WRTX_FORMATS AAX)
    endif()
endif()

juce_add_plugin(WraithtoneEffect
    PRODUCT_NAME "${WRTX_PRODUCT_NAME}"
    PLUGIN_NAME "${WRTX_PRODUCT_NAME}"
    DESCRIPTION "Turns a voice into a ghostly one"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "${WRTX_COMPANY_NAME}"
    COMPANY_WEBSITE "${WRTX_COMPANY_WEBSITE}"
    COMPANY_EMAIL "${WRTX_COMPANY_EMAIL}"
    BUNDLE_ID "com.orvelworks.wraithtone"
    PLUGIN_MANUFACTURER_CODE Orvw
    PLUGIN_CODE Wrtx
    FORMATS ${WRTX_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_CURL FALSE
    NEEDS_WEB_BROWSER FALSE
    VST3_CATEGORIES Fx Reverb Pitch
    AU_MAIN_TYPE kAudioUnitType_MusicEffect
    AAX_CATEGORY AAX_ePlugInCategory_Reverb
    LV2URI "${WRTX_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(WraithtoneEffect PUBLIC JucePlugin_LV2URI="${WRTX_LV2_URI}")
target_link_libraries(WraithtoneEffect PUBLIC wrtx_editor wrtx_plugin_entry)

# Only the entry points leave our binaries: every other symbol, ours, the framework's and the
# standard library's template instances, stays inside, so a host never binds to one of them.
foreach(format VST3 LV2)
    string(TOLOWER ${format} map)
    target_link_options(WraithtoneEffect_${format} PRIVATE
        "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports/${map}.map")
    set_property(TARGET WraithtoneEffect_${format} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/exports/${map}.map")
    # Under a sanitizer a module leaves the sanitizer's entry points to the host process that
    # loads it, which the framework's --no-undefined forbids.
    if(WRTX_SANITIZED)
        get_target_property(options WraithtoneEffect_${format} LINK_OPTIONS)
        list(REMOVE_ITEM options "-Wl,--no-undefined")
        set_target_properties(WraithtoneEffect_${format} PROPERTIES LINK_OPTIONS "${options}")
    endif()
endforeach()

# Hosts reach the LV2 through our entry point (formats/lv2/Lv2Entry.cpp), which hands on the
# framework's descriptor and makes instances from the host's features read tolerantly: the
# framework's wrapper is compiled with its lv2_descriptor renamed, so that ours takes the name the
# bundle exports. (The same source is compiled, empty, into the other formats.)
get_target_property(wrtx_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
# That source also finds our plug-in message thread before the framework's (a thread that waits for
# messages instead of looking every millisecond; formats/lv2/framework says more).
set_source_files_properties("${wrtx_juce_modules}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    TARGET_DIRECTORY WraithtoneEffect_LV2
    PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=juceLv2Descriptor"
               INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/formats/lv2/framework")
target_sources(WraithtoneEffect_LV2 PRIVATE
    "${PROJECT_SOURCE_DIR}/formats/lv2/Lv2Entry.cpp"
    "${PROJECT_SOURCE_DIR}/formats/lv2/Lv2TolerantFeatures.cpp")
target_include_directories(WraithtoneEffect_LV2 PRIVATE "${PROJECT_SOURCE_DIR}")

# The framework writes integer bounds where LV2 wants floats, and normalised scale points for a
# parameter whose range is not 0..1; our step after its own mends and checks dsp.ttl.
add_dependencies(WraithtoneEffect_LV2 wraithtone-lv2-ttl)
add_custom_command(TARGET WraithtoneEffect_LV2 POST_BUILD
    COMMAND wraithtone-lv2-ttl "$<TARGET_FILE_DIR:WraithtoneEffect_LV2>/dsp.ttl"
    VERBATIM)
