# The framework's plug-in formats (VST3 and the Standalone here, AU and AAX on macOS): thin wrappers
# around the core library. The LV2 plug-ins are our own glue (formats/lv2).

set(WRTX_FORMATS VST3 Standalone)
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
    DESCRIPTION "${WRTX_PRODUCT_DESCRIPTION}"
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
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_link_libraries(WraithtoneEffect PUBLIC wrtx_editor wrtx_plugin_entry)

# Only the entry points leave our binaries: every other symbol, ours, the framework's and the
# standard library's template instances, stays inside, so a host never binds to one of them.
target_link_options(WraithtoneEffect_VST3 PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports/vst3.map")
set_property(TARGET WraithtoneEffect_VST3 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/exports/vst3.map")
# Under a sanitizer a module leaves the sanitizer's entry points to the host process that loads it,
# which the framework's --no-undefined forbids.
if(WRTX_SANITIZED)
    get_target_property(options WraithtoneEffect_VST3 LINK_OPTIONS)
    list(REMOVE_ITEM options "-Wl,--no-undefined")
    set_target_properties(WraithtoneEffect_VST3 PROPERTIES LINK_OPTIONS "${options}")
endif()
