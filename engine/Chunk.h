#pragma once

namespace wrtx
{

/** One chunk of at most maxBlock samples on its way through the stages: the host's channels and
    the engine's scratch buffers between the stages, each maxBlock samples long, and the values a
    stage leaves for the ones after it. Each stage reads what the stages before it wrote. */
struct Chunk
{
    int n = 0;
    bool live = false;  // the chunk runs the zero-latency path

    float* left = nullptr;   // the host's channels: the input, then the output
    float* right = nullptr;  // null in mono

    float* dryL = nullptr;  // the input made finite, muted for a moment after a live switch
    float* dryR = nullptr;
    float* voice = nullptr;  // the mono voice at INPUT: gated and thinned in place
    float* mute = nullptr;   // the unmute gain of each sample
    float* voiceWithBreath = nullptr;
    float* voicePath = nullptr;  // the pitch voice's input, shifted, ring-modulated and delayed in place
    float* swellL = nullptr;     // the swell, then the swell with the voice (the hall's input)
    float* swellR = nullptr;
    float* hallL = nullptr;
    float* hallR = nullptr;
    float* hallMix = nullptr;  // the hall mix of each sample

    float inputGain = 1.0f;  // INPUT's gain at the chunk's end: the dry side's level
    bool voiceMoves = false;  // the pitch voice is heard at all

    // The shift of each piece of the pitch voice that began in the chunk, the first at firstPiece.
    const double* shifts = nullptr;
    int firstPiece = 0;
    int piece = 32;

    float swellPeak = 0.0f;
};

} // namespace wrtx
