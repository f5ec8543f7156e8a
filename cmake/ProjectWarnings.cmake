# Warnings for our own code only (the framework is compiled quietly in JuceLibraries.cmake).
add_library(wrtx_warnings INTERFACE)
target_compile_options(wrtx_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wconversion -Wsign-conversion -Wdouble-promotion -Wcast-align -Wnull-dereference
    -Wunused -Wformat=2)

if(WRTX_WARNINGS_AS_ERRORS)
    target_compile_options(wrtx_warnings INTERFACE -Werror)
endif()

# Our libraries: static, linkable into plug-in modules, nothing exported by accident.
function(wrtx_configure_library name)
    target_link_libraries(${name} PRIVATE wrtx_warnings)
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
