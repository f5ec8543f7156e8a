#pragma once

/** The ten parameter values for one audio block, as plain data. Knob values stay unmapped: the
    engine applies the voicing functions itself so that what a knob reads is what it does. */
struct GhostSettings
{
    float haunt = 0.5f;
    float whisper = 0.5f;
    float drift = 0.5f;
    float space = 0.5f;
    int type = 0;
    bool live = false;
    float mix = 1.0f;
    float inputDb = 0.0f;
    float outputDb = 0.0f;
    bool bypass = false;
};
