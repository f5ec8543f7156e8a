#pragma once

#include "dsp/airwindows/AudioEffectX.h"

#include <array>
#include <cstddef>

namespace orvelworks::airwindows
{

/** A pitch shifter without latency: the read head runs faster or slower than the write head and,
    when it laps it, jumps to the stored zero crossing whose neighbourhood best matches the output. */
class GlitchShifter final : public AudioEffectX
{
public:
    GlitchShifter();

    /** Draws its dither words from the generator of the effect that hosts it. */
    explicit GlitchShifter (detail::Random& random);

    void processReplacing (float** in, float** out, int n) override;
    void processDoubleReplacing (double** in, double** out, int n) override;
    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterName (int index, char* text) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterLabel (int index, char* text) override;
    bool getEffectName (char* name) override;

    static AudioEffectX* createEffectInstance();

    /** The ring width of a Tighten setting: 65536 at 0, 6 at 1. */
    static int widthFor (float tighten) noexcept;

    int width() const noexcept { return widthSeen; }
    int crossingsStored (int channel) const noexcept { return channels[static_cast<size_t> (channel)].crossingCount; }

    static constexpr int numParams = 5;
    static constexpr int largestWidth = 65536;

private:
    struct Crossing
    {
        int position = 0;
        int at = 0, before = 0, twoBefore = 0;
    };

    struct Channel
    {
        std::array<int, 2 * largestWidth + 2> ring {};
        double read = 0.0;
        int y0 = 0, y1 = 0, y2 = 0;
        std::array<Crossing, 257> crossings {};
        int crossingIndex = 0, crossingCount = 0;
        int sinceCrossing = 0;
        bool jumped = false;
        double airOdd = 0.0, airEven = 0.0, airPrevious = 0.0;
    };

    template <typename Sample, typename Store>
    void run (Sample** in, int n, Store&& store);

    double air (Channel& c, double x) const noexcept;
    void jump (Channel& c, int w, double penalty, double direction) noexcept;
    int readAt (const Channel& c, int w) const noexcept;

    std::array<float, numParams> values { 0.5f, 0.5f, 0.5f, 0.0f, 0.5f };
    std::array<Channel, 2> channels;
    int writeCount = 0;
    bool flip = false;
    int widthSeen = -1;
    FloatDither dither;
};

} // namespace orvelworks::airwindows
