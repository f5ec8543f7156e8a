#pragma once

/** The parameters' values for one audio block, as plain data, filled from the parameter table
    (each row says which field its value goes to). Knob values stay unmapped: the engine applies
    the voicing functions itself so that what a knob reads is what it does. */
struct GhostSettings
{
    float haunt {};
    float whisper {};
    float drift {};
    float space {};
    int type {};
    bool live {};
    float mix {};
    float inputDb {};
    float outputDb {};
    bool bypass {};

    /** Every value at its parameter's default. */
    GhostSettings() noexcept;
};
